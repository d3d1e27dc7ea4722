#!/usr/bin/env python3
"""scripts/run.sh stops at any moment: SIGINT or SIGTERM during the install
or the build ends it and what that step runs, also when it was started as a
background job of a script (which starts it with SIGINT ignored); once the
service runs, the service is the process (exec) and the signal reaches it.
The install, the build and the service are stood in for by scripts that
say when they run and then wait."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

RUN_SH = None
WAIT = 30

# Each stand-in writes its pid to <name>.pid, then waits in a child of its own.
STEP = '''#!/bin/sh
echo $$ > "$STANDIN_DIR/{name}.pid"
sleep 300 &
echo $! > "$STANDIN_DIR/{name}.child"
wait
'''
BUILD_MAKES_SERVICE = '''#!/bin/sh
mkdir -p "$BUILD_DIR"
printf '#!/bin/sh\\necho $$ > "$STANDIN_DIR/service.pid"\\nexec sleep 300\\n' > "$BUILD_DIR/BexonService"
chmod +x "$BUILD_DIR/BexonService"
'''


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie is gone as far as the test goes.
    try:
        with open('/proc/%d/stat' % pid) as f:
            return f.read().split(')')[-1].split()[0] != 'Z'
    except FileNotFoundError:
        return False


class RunScriptStop(unittest.TestCase):

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='bexon-run-sh-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.makedirs(os.path.join(self.dir, 'scripts'))
        shutil.copy(RUN_SH, os.path.join(self.dir, 'scripts', 'run.sh'))
        os.chmod(os.path.join(self.dir, 'scripts', 'run.sh'), 0o755)

    def stand_in(self, name, text):
        path = os.path.join(self.dir, 'scripts', name)
        with open(path, 'w') as f:
            f.write(text)
        os.chmod(path, 0o755)

    @staticmethod
    def kill(pid):
        if alive(pid):
            os.kill(pid, signal.SIGKILL)

    def wait_file(self, name):
        path = os.path.join(self.dir, name)
        end = time.monotonic() + WAIT
        while not (os.path.exists(path) and open(path).read().strip()):
            self.assertLess(time.monotonic(), end, name + ' never came')
            time.sleep(0.02)
        return int(open(path).read())

    def start(self):
        """run.sh as a background job of a non-interactive shell; its pid."""
        env = dict(os.environ, STANDIN_DIR=self.dir, BUILD_DIR=os.path.join(self.dir, 'build-run'))
        self.shell = subprocess.Popen(['bash', '-c', 'scripts/run.sh & echo $! > run.pid; wait $!; echo $? > run.status'],
                                      cwd=self.dir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.shell.kill)
        return self.wait_file('run.pid')

    def test_a_signal_during_install_or_build_ends_the_script_and_its_step(self):
        cases = [
            ('SIGINT during the install', 'install-deps.sh', signal.SIGINT, 130),
            ('SIGTERM during the install', 'install-deps.sh', signal.SIGTERM, 143),
            ('SIGINT during the build', 'build.sh', signal.SIGINT, 130),
            ('SIGTERM during the build', 'build.sh', signal.SIGTERM, 143),
        ]
        for what, step, sig, status in cases:
            with self.subTest(what):
                for name in ('run.pid', 'run.status', 'step.pid', 'step.child'):
                    if os.path.exists(os.path.join(self.dir, name)):
                        os.remove(os.path.join(self.dir, name))
                self.stand_in('install-deps.sh', STEP.format(name='step') if step == 'install-deps.sh' else '')
                self.stand_in('build.sh', STEP.format(name='step') if step == 'build.sh' else '')
                run = self.start()
                step_pid = self.wait_file('step.pid')
                child = self.wait_file('step.child')
                # Whatever the outcome, nothing of it is left running.
                self.addCleanup(self.kill, child)
                self.addCleanup(self.kill, step_pid)
                self.addCleanup(self.kill, run)
                os.kill(run, sig)
                self.assertEqual(self.wait_file('run.status'), status)
                self.shell.wait(timeout=WAIT)
                end = time.monotonic() + WAIT
                while alive(child):
                    self.assertLess(time.monotonic(), end, 'the step\'s child outlived the stop')
                    time.sleep(0.02)

    def test_the_service_is_the_process_the_signal_reaches(self):
        self.stand_in('install-deps.sh', '')
        self.stand_in('build.sh', BUILD_MAKES_SERVICE)
        run = self.start()
        self.addCleanup(self.kill, run)
        self.assertEqual(self.wait_file('service.pid'), run)
        os.kill(run, signal.SIGINT)
        # sleep ends by the signal: the shell's status is 128 + SIGINT.
        self.assertEqual(self.wait_file('run.status'), 128 + signal.SIGINT)


if __name__ == '__main__':
    RUN_SH = sys.argv.pop(1)
    unittest.main()
