#!/usr/bin/env python3
"""The README's recipes, as written: every sh and python block of README.md
runs against a service in this test's own network namespace. A block that
starts the service itself (scripts/run.sh) runs alone and must stop what it
started; the others run against a service the test starts and stops. The
README's first session is checked step by step: the processor detected, its
brightness set, a cabinet added, the project saved, a hardware event's
notification heard. scripts/run.sh is stood in for by one that only starts
the built service (a test compiles nothing); its own stop is tested apart."""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ARGS = None
WAIT = 60
INSPECT = 'http://127.0.0.1:9980'

STAND_IN = '''#!/bin/sh
# Stands in for scripts/run.sh: the service is built already.
cd "$(dirname "$0")/../build-run"
export BEXON_INSPECT_PORT=${BEXON_INSPECT_PORT-9980}
exec ./BexonService "$@"
'''


def blocks(text):
    """The fenced sh and python blocks of the README, in order."""
    return [(m.group(1), m.group(2)) for m in re.finditer(r'^```(sh|python)\n(.*?)^```', text, re.M | re.S)]


def listening(port):
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex(('127.0.0.1', port)) == 0


def get(path):
    try:
        with urllib.request.urlopen(INSPECT + path, timeout=10) as answer:
            return json.load(answer)
    except (urllib.error.URLError, ConnectionError):
        return None


class ReadmeRecipes(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='bexon-readme-')
        self.addCleanup(shutil.rmtree, self.work, True)
        os.makedirs(os.path.join(self.work, 'scripts'))
        run_sh = os.path.join(self.work, 'scripts', 'run.sh')
        with open(run_sh, 'w') as f:
            f.write(STAND_IN)
        os.chmod(run_sh, 0o755)
        build = os.path.join(self.work, 'build-run')
        os.makedirs(os.path.join(build, 'test'))
        os.symlink(ARGS.service, os.path.join(build, 'BexonService'))
        os.symlink(ARGS.bexon, os.path.join(build, 'bexon'))
        shutil.copy(ARGS.fpgainfo, os.path.join(build, 'test', 'fpgainfo'))
        shutil.copytree(ARGS.simulator_data, os.path.join(build, 'SimulatorData'))
        home = os.path.join(self.work, 'home')
        os.makedirs(home)
        self.env = dict(os.environ)
        self.env.pop('XDG_DOCUMENTS_DIR', None)
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
                        BEXON_BOARD_ROOT=os.path.join(self.work, 'board'), BEXON_INSPECT_PORT='9980',
                        BEXON_HARDWARE_TOKEN_FILE=os.path.join(self.work, 'hardware.token'))
        self.service = None
        with open(os.path.join(os.path.dirname(ARGS.readme), 'README.md')) as f:
            self.blocks = blocks(f.read())

    def start(self):
        log = open(os.path.join(self.work, 'service.log'), 'wb')
        self.addCleanup(log.close)
        self.service = subprocess.Popen(['scripts/run.sh'], cwd=self.work, env=self.env, stdout=log,
                                        stderr=subprocess.STDOUT)
        self.addCleanup(self.stop)
        end = time.monotonic() + WAIT
        while not (get('/api/health') or {}).get('ready'):
            self.assertIsNone(self.service.poll(), 'the service ended')
            self.assertLess(time.monotonic(), end, 'the service did not get ready')
            time.sleep(0.1)

    def stop(self):
        if self.service is not None and self.service.poll() is None:
            self.service.send_signal(signal.SIGINT)
            try:
                self.service.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()
        self.service = None

    def run_block(self, kind, code):
        path = os.path.join(self.work, 'block.' + kind)
        with open(path, 'w') as f:
            f.write(code)
        command = ['bash', '-e', path] if kind == 'sh' else [sys.executable, path]
        result = subprocess.run(command, cwd=self.work, env=self.env, capture_output=True, text=True,
                                timeout=240, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, '%s\n--- out:\n%s\n--- err:\n%s' % (code, result.stdout[-3000:],
                                                                                result.stderr[-3000:]))
        return result

    def test_every_recipe_runs_as_written_and_stops_what_it_starts(self):
        self.assertGreaterEqual(len(self.blocks), 8)
        for index, (kind, code) in enumerate(self.blocks):
            with self.subTest(block=index, first_line=code.splitlines()[0]):
                if 'scripts/run.sh' in code:
                    self.run_block(kind, code)
                    # Nothing it started still listens.
                    self.assertFalse(listening(9999), 'the block left its service running')
                    self.assertFalse(listening(9980), 'the block left its service running')
                else:
                    self.start()
                    self.run_block(kind, code)
                    self.stop()

    def test_a_new_user_detects_sets_brightness_adds_a_cabinet_saves_and_hears_an_event(self):
        first = [code for kind, code in self.blocks if kind == 'sh' and 'bexon detect > processor.json' in code]
        self.assertEqual(len(first), 1)
        commands = [line for line in first[0].splitlines() if line.startswith('build-run/bexon')]
        self.assertEqual(len(commands), 5, 'five bexon commands, one a step')
        self.start()
        cabinets = len(get('/api/state')['wall']['cabinets'])
        self.run_block('sh', first[0])
        processor = json.load(open(os.path.join(self.work, 'processor.json')))
        self.assertEqual(sorted(processor), ['basic_info', 'input_signals', 'output_ports', 'status_info'])
        self.assertTrue(processor['basic_info']['firmware_infos'])
        state = get('/api/state')
        self.assertEqual(len(state['wall']['cabinets']), cabinets + 1)
        self.assertIn('0123ABCD-0000-1111-2222333344449100', json.dumps(state['wall']['cabinets']))
        requests = [e for e in get('/api/log')['entries'] if e['kind'] == 'request']
        done = {(e['main'], e['sub'], e['grand']): (e['name'], e['result']) for e in requests}
        self.assertEqual(done[(5, 9, 1)], ('CSetGlobalBrightness', 1))
        self.assertEqual(done[(5, 15, 1)], ('CAddNewCabinet', 1))
        self.assertEqual(done[(3, 8, 0)], ('CSaveCurProject', 1))
        for sub in (1, 2, 3, 4):
            self.assertEqual(done[(1, sub, 0)][1], 1)
        heard = [json.loads(line) for line in open(os.path.join(self.work, 'heard.jsonl'))]
        self.assertEqual(len(heard), 1)
        self.assertEqual((heard[0]['id'], heard[0]['name']), ('0x010302', 'CInputSourceMiss'))
        self.assertEqual(heard[0]['fields']['slot_number'], 1)
        self.assertEqual(list(heard[0]), ['t', 'id', 'name', 'fields'])
        self.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--bexon', required=True)
    parser.add_argument('--fpgainfo', required=True)
    parser.add_argument('--simulator-data', required=True)
    parser.add_argument('--readme', required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ('service', 'bexon', 'fpgainfo', 'simulator_data', 'readme'):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
