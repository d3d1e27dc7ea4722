#!/usr/bin/env python3
"""A known start and a reset, as a desktop application's CI meets them: a
fixed processor id keeps the data folder and the token's path, the token
goes where it is asked to, GET /api/health tells when the processor is
ready, POST /api/reset brings the processor back to its start with the
desktop still connected, a start project is current from the start, and a
scenario file with one bad entry runs none of its events. Bad settings
stop the start with a clear line."""

import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'hwevents'))
sys.path.insert(0, os.path.join(HERE, '..', 'wall'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import hardware_events_road_test as hw  # noqa: E402
import request_road_test as road  # noqa: E402
from picture_road_test import frame  # noqa: E402
from wall_cards_road_test import cards_by_port, new_cabinet  # noqa: E402

PROCESSOR_ID = 'ABCDEF01-2345-6789-ABCDEF0123456789'
DEFAULT_PROJECT = 'E4F8FE5F-5188-4933-B6450699940B9F58'
SAVED_PROJECT = 'E4F8FE5F-5188-4933-B6450699940B9F77'
CUR_PRJ_CHANGE = 0x010701
hw.NOTES[CUR_PRJ_CHANGE] = 'CCurPrjChange'
RECEIVER_ADD = 0x010504
RECEIVER_CHANGE = 0x010506


def encode(message, text):
    """A protobuf payload from its text form, by protoc."""
    proto = 'PrcStatuSet.proto' if message.startswith('PrcStatuSet.') else message.rsplit('.', 1)[0] + '.proto'
    result = subprocess.run([hw.ARGS.protoc, '--encode=' + message, proto],
                            cwd=hw.ARGS.proto_dir, input=text.encode(), capture_output=True, check=True)
    return result.stdout


def temp_dir(case, prefix):
    folder = tempfile.mkdtemp(prefix=prefix)
    case.addCleanup(shutil.rmtree, folder, True)
    return folder


def bare_run(case, env, with_fpgainfo=True):
    """A folder, HOME and environment for a service started without a client."""
    folder = temp_dir(case, 'bexon-start-')
    home = os.path.join(folder, 'home')
    os.makedirs(os.path.join(folder, 'test'))
    os.makedirs(home)
    if with_fpgainfo:
        shutil.copy(hw.ARGS.fpgainfo, os.path.join(folder, 'test', 'fpgainfo'))
    full = dict(os.environ)
    full.pop('XDG_DOCUMENTS_DIR', None)
    full.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
                BEXON_BOARD_ROOT=os.path.join(folder, 'board'), BEXON_INSPECT_PORT='9980')
    full.update(env)
    return folder, home, full


def failed_start(case, env):
    """Starts a service that must stop at once: (exit status, output, HOME)."""
    folder, home, full = bare_run(case, env)
    result = subprocess.run(['BexonService', str(road.UDP_PORT)], executable=hw.ARGS.service, cwd=folder, env=full,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=road.EVENT_WAIT)
    return result.returncode, result.stdout.decode('utf-8', 'replace'), home


class Processor(hw.Service):
    """A service with a desktop client that has detected the processor."""

    def __init__(self, case, env=None, detect=True):
        super().__init__(case, env)
        self.serial = 0x40
        if detect:
            self.request((1, 1, 0))

    def request(self, ids, payload=b''):
        """Sends one request; the decoded op_result of a sync answer ('' for data)."""
        self.serial += 1
        self.client.send(frame(*ids, self.serial, payload))
        got = self.client.answers(expected=1)
        self.case.assertTrue(got, self.output()[-3000:])
        _, _, count, _, body = road.split_answer(got[0])
        if count > 1:
            self.client.answers(expected=count - 1)
        if ids[0] == 1:
            return ''
        return hw.scalars(hw.decode('CSyncResponse', body)).get('op_result', '0')

    def get(self, path):
        status, _, body = self.http('GET', path)
        self.case.assertEqual(status, 200, body[:300])
        return json.loads(body)

    def reset(self, body=b'', token=None):
        token = self.token() if token is None else token
        headers = {'Authorization': 'Bearer ' + token} if token else {}
        status, _, payload = self.http('POST', '/api/reset', body, headers)
        return status, json.loads(payload) if payload.strip() else None

    def receiver_notes_until_marker(self, card):
        """The receiver notifications up to a marker: a card of port 0 warmed
        to 70 degrees, which a detection pass reports as 0x010506."""
        self.case.assertEqual(self.post('receiving-card', {'slot': 7, 'port': 0, 'card': card,
                                                           'temperature': 70})[0], 200)
        seen = []
        end = time.monotonic() + road.EVENT_WAIT
        while time.monotonic() < end:
            for ident, _, text in self.notes(1, wait=end - time.monotonic()):
                if ident in (RECEIVER_ADD, RECEIVER_CHANGE):
                    seen.append((ident, text))
                    if ident == RECEIVER_CHANGE and 'temperature: 700' in text:
                        return seen
        self.case.fail('no marker 0x%06x' % RECEIVER_CHANGE)

    def projects_folder(self):
        return os.path.join(self.home, 'Documents/Vantrel/Miravo/Simulators/Processor', PROCESSOR_ID, 'Projects')


def shown(doc):
    """What a reset must bring back: the model's sections, not the service's."""
    return {key: value for key, value in doc.items() if key not in ('service', 'version')}


class KnownStart(unittest.TestCase):

    def test_a_fixed_processor_id_keeps_the_folder_and_the_token_path(self):
        for _ in range(2):
            service = hw.Service(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID})
            self.assertEqual(os.path.basename(service.run_folder()), PROCESSOR_ID)
            self.assertTrue(os.path.isfile(service.token_path()))
            status, _, body = service.http('GET', '/api/state')
            self.assertEqual(json.loads(body)['processor']['id'], PROCESSOR_ID)
            service.stop()

    def test_a_bad_processor_id_stops_the_start(self):
        for bad in ('abcdef01-2345-6789-abcdef0123456789', 'ABCDEF01-2345-6789-ABCD-EF0123456789',
                    '00000000-0000-0000-0000000000000000', '../../ABCDEF01-2345-6789-ABCDEF01234',
                    'ABCDEF01-2345-6789-ABCDEF012345678G'):
            with self.subTest(bad=bad):
                code, out, home = failed_start(self, {'BEXON_PROCESSOR_ID': bad})
                self.assertEqual(code, 1, out[-2000:])
                self.assertIn('BEXON_PROCESSOR_ID', out)
                self.assertIn('the service does not start', out)
                self.assertFalse(os.path.exists(os.path.join(home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')))

    def test_the_token_goes_to_the_file_named(self):
        folder = temp_dir(self, 'bexon-token-')
        path = os.path.join(folder, 'token')
        with open(path, 'w') as f:
            f.write('a token of an earlier run\n')
        service = hw.Service(self, {'BEXON_HARDWARE_TOKEN_FILE': path})
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertFalse(os.path.exists(os.path.join(service.run_folder(), 'hardware-events.token')))
        self.assertEqual(sorted(os.listdir(folder)), ['token'])
        with open(path) as f:
            token = f.read().strip()
        self.assertRegex(token, r'^[0-9a-f]{64}$')
        status, body = service.post('input-signal', {'slot': 1, 'port': 0, 'present': False}, token=token)
        self.assertEqual(status, 200, body)

    def test_health_before_and_after_ready(self):
        # Without the boards' report the processor never gets ready.
        folder, _, full = bare_run(self, {}, with_fpgainfo=False)
        out = open(os.path.join(folder, 'out.txt'), 'wb')
        self.addCleanup(out.close)
        proc = subprocess.Popen(['BexonService', str(road.UDP_PORT)], executable=hw.ARGS.service, cwd=folder, env=full,
                                stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(proc.wait)
        self.addCleanup(proc.kill)
        unready = hw.Service.__new__(hw.Service)
        unready.dir = folder
        self.assertTrue(unready.wait_for('inspector http://127.0.0.1:9980/'), unready.output()[-2000:])
        unready.http_port = 9980
        status, _, body = unready.http('GET', '/api/health')
        health = json.loads(body)
        self.assertEqual((status, health['ready']), (200, False))
        self.assertIsInstance(health['version'], int)
        status, _, body = unready.http('POST', '/api/reset', b'{}', {'Authorization': 'Bearer ' + '0' * 64})
        self.assertEqual(status, 401)
        proc.kill()

        service = hw.Service(self)
        first = json.loads(service.http('GET', '/api/health')[2])
        state = json.loads(service.http('GET', '/api/state')[2])
        second = json.loads(service.http('GET', '/api/health')[2])
        self.assertTrue(first['ready'])
        self.assertEqual(sorted(first), ['ready', 'uptime_s', 'version'])
        self.assertLessEqual(first['version'], state['version'])
        self.assertLessEqual(state['version'], second['version'])
        self.assertGreater(first['uptime_s'], 0)
        self.assertGreaterEqual(second['uptime_s'], first['uptime_s'])

    def test_a_reset_brings_the_start_back_with_the_desktop_connected(self):
        service = Processor(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID})
        start = service.get('/api/state')
        brightness = 41 if start['picture']['brightness'] != 41 else 42
        self.assertEqual(service.request((5, 9, 1), encode('ProjectOperate.GlobalColor.CSetGlobalBrightness',
                                                           'brightness: %d' % brightness)), '1')
        self.assertEqual(service.request((3, 9, 0), encode('ProjectManage.CSaveAsCurProject',
                                                           'file_name: "Saved7" new_project_id: "%s"'
                                                           % SAVED_PROJECT)), '1')
        self.assertEqual(service.request((5, 17, 3), encode('ProjectOperate.PresetsParam.CSetPresetConfig',
                                                            'preset_index: 2 preset_name: "P7" color_mask: true '
                                                            'position_mask: true')), '1')
        # Processor settings that a project load keeps.
        for ids, message, text in [((2, 5, 0), 'PrcStatuSet.CPrcTestpattern', 'is_enable: true select_item: 3'),
                                   ((2, 7, 0), 'PrcStatuSet.CPrcBlackout', 'is_turn_on: true'),
                                   ((2, 6, 0), 'PrcStatuSet.CPrcFreezeout', 'is_turn_on: true'),
                                   ((2, 1, 0), 'PrcStatuSet.CPrcName', 'name: "Renamed7"')]:
            self.assertEqual(service.request(ids, encode(message, text)), '1', message)
        saved = os.path.join(service.projects_folder(), SAVED_PROJECT + '.prjz')
        self.assertTrue(os.path.isfile(saved))
        self.assertEqual(service.post('input-signal', {'slot': 1, 'port': 0, 'present': False})[0], 200)
        service.note(0x010302)
        changed = service.get('/api/state')
        self.assertEqual(changed['picture']['brightness'], brightness)
        self.assertIn({'index': 2, 'name': 'P7'}, changed['project']['presets'])
        self.assertEqual((changed['picture']['blackout'], changed['picture']['freeze'],
                          changed['picture']['test_pattern']), (True, True, {'on': True, 'type': 3}))
        self.assertEqual(changed['processor']['name'], 'Renamed7')
        self.assertEqual(service.post('fpga-link-silent', {'seconds': 3600})[0], 200)
        self.assertTrue(service.wait_for('board report: the FPGA link is silent'))

        for body, token, status in [(b'{}', '', 401), (b'{}', 'f' * 64, 401), (b'[]', None, 400),
                                    (b'{"keep_projects": 1}', None, 400), (b'{"keep": true}', None, 400),
                                    (b'{"keep_projects": tru', None, 400)]:
            with self.subTest(body=body, token=token):
                self.assertEqual(service.reset(body, token)[0], status)
        self.assertEqual(service.get('/api/state')['picture']['brightness'], brightness)

        status, answer = service.reset()
        self.assertEqual(status, 200, service.output()[-3000:])
        self.assertEqual(answer['keep_projects'], False)
        after = service.get('/api/state')
        self.assertGreaterEqual(after['version'], answer['version'])
        self.assertGreater(answer['version'], changed['version'])
        # The desktop hears the project restarted.
        _, fields, _ = service.note(CUR_PRJ_CHANGE)
        self.assertEqual(fields.get('current_project_id'), '"%s"' % DEFAULT_PROJECT)
        self.assertTrue(service.wait_for('board report: the FPGA link is back'))
        after = service.get('/api/state')
        self.assertEqual(after['picture']['brightness'], start['picture']['brightness'])
        self.assertFalse(any(p['id'] == SAVED_PROJECT for p in after['project']['projects']))
        self.assertFalse(os.path.exists(saved))
        self.assertEqual(shown(after), shown(start))
        # The same connection still gets its answers.
        self.assertEqual(len(service.get('/api/state')['service']['connections']), 1)
        self.assertEqual(service.request((5, 9, 1), encode('ProjectOperate.GlobalColor.CSetGlobalBrightness',
                                                           'brightness: %d' % brightness)), '1')

    def test_a_reset_may_keep_the_saved_projects(self):
        service = Processor(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID})
        self.assertEqual(service.request((3, 9, 0), encode('ProjectManage.CSaveAsCurProject',
                                                           'file_name: "Kept7" new_project_id: "%s"'
                                                           % SAVED_PROJECT)), '1')
        status, answer = service.reset(b'{"keep_projects": true}')
        self.assertEqual((status, answer['keep_projects']), (200, True), service.output()[-3000:])
        project = service.get('/api/state')['project']
        self.assertEqual(project['current']['id'], DEFAULT_PROJECT)
        self.assertTrue(any(p['id'] == SAVED_PROJECT and p['name'] == 'Kept7' for p in project['projects']), project)
        self.assertTrue(os.path.isfile(os.path.join(service.projects_folder(), SAVED_PROJECT + '.prjz')))
        # A kept project opens.
        self.assertEqual(service.request((3, 1, 0), encode('ProjectManage.COpenProject',
                                                           'project_id: "%s"' % SAVED_PROJECT)), '1')
        self.assertEqual(service.get('/api/state')['project']['current']['id'], SAVED_PROJECT)

    def test_a_start_project_is_current_from_the_start_and_after_a_reset(self):
        folder = temp_dir(self, 'bexon-start-project-')
        archive = os.path.join(folder, 'start.prjz')
        first = Processor(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID})
        brightness = first.get('/api/state')['picture']['brightness'] + 3
        first.request((5, 9, 1), encode('ProjectOperate.GlobalColor.CSetGlobalBrightness',
                                        'brightness: %d' % brightness))
        self.assertEqual(first.request((3, 9, 0), encode('ProjectManage.CSaveAsCurProject',
                                                         'file_name: "Start7" new_project_id: "%s"'
                                                         % SAVED_PROJECT)), '1')
        shutil.copy(os.path.join(first.projects_folder(), SAVED_PROJECT + '.prjz'), archive)
        first.stop()

        service = Processor(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID, 'BEXON_START_PROJECT': archive})
        for when in ('start', 'reset'):
            with self.subTest(when=when):
                doc = service.get('/api/state')
                self.assertEqual(doc['project']['current']['id'], SAVED_PROJECT)
                self.assertTrue(any(p['id'] == SAVED_PROJECT and p['name'] == 'Start7'
                                    for p in doc['project']['projects']))
                self.assertEqual(doc['picture']['brightness'], brightness)
                service.request((5, 9, 1), encode('ProjectOperate.GlobalColor.CSetGlobalBrightness',
                                                  'brightness: %d' % (brightness + 1)))
                self.assertEqual(service.reset()[0], 200)
        _, fields, _ = service.note(CUR_PRJ_CHANGE)
        self.assertEqual(fields.get('current_project_id'), '"%s"' % SAVED_PROJECT)

    def test_a_start_projects_wall_has_its_cards_from_the_start_and_after_a_reset(self):
        folder = temp_dir(self, 'bexon-start-wall-')
        archive = os.path.join(folder, 'start.prjz')
        first = Processor(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID})
        # A 25th cabinet, on port 2.
        self.assertEqual(first.request((5, 15, 1), encode('ProjectOperate.CabinetLayout.CAddNewCabinet',
                                                          new_cabinet(1, 2, 0))), '1')
        self.assertEqual(first.request((3, 9, 0), encode('ProjectManage.CSaveAsCurProject',
                                                         'file_name: "Wall25" new_project_id: "%s"'
                                                         % SAVED_PROJECT)), '1')
        shutil.copy(os.path.join(first.projects_folder(), SAVED_PROJECT + '.prjz'), archive)
        first.stop()

        wall = {0: 12, 1: 12, 2: 1}
        service = Processor(self, {'BEXON_PROCESSOR_ID': PROCESSOR_ID, 'BEXON_START_PROJECT': archive},
                            detect=False)
        # Before any request: the state as the service was ready.
        doc = service.get('/api/state')
        self.assertEqual((len(doc['wall']['cabinets']), cards_by_port(doc)), (25, wall))
        for when, card in (('first request', 2), ('reset', 3)):
            with self.subTest(when=when):
                if when == 'reset':
                    self.assertEqual(service.reset()[0], 200, service.output()[-3000:])
                    self.assertEqual(cards_by_port(service.get('/api/state')), wall)
                else:
                    service.request((1, 1, 0))
                # Nothing is found that was there from the start.
                seen = service.receiver_notes_until_marker(card)
                self.assertEqual([text for ident, text in seen
                                  if ident == RECEIVER_ADD or 'global_port_index: 2' in text], [])
                self.assertEqual(cards_by_port(service.get('/api/state')), wall)

    def test_without_the_inspector_a_layout_change_is_found_as_the_cards_it_moved(self):
        service = Processor(self, {'BEXON_INSPECT_PORT': ''})
        self.assertIsNone(service.http_port)
        self.assertEqual(service.request((5, 15, 1), encode('ProjectOperate.CabinetLayout.CAddNewCabinet',
                                                            new_cabinet(1, 2, 0))), '1')
        _, _, text = service.note(RECEIVER_ADD)
        self.assertEqual(text.count('add_rcv_infos {'), 1, text)
        self.assertIn('global_port_index: 2', text)

    def test_requests_sent_beside_resets_are_each_answered(self):
        service = Processor(self)
        other = road.Client('tcp', int(re.search(r'tcp port = (\d+)', service.output()).group(1)))
        self.addCleanup(other.close)
        # Queued requests (a brightness) and those answered on the receiving
        # thread (the processor's name), in turn.
        asks = [((5, 9, 1), encode('ProjectOperate.GlobalColor.CSetGlobalBrightness', 'brightness: %d' % (100 + n)))
                if n % 2 else ((2, 1, 0), encode('PrcStatuSet.CPrcName', 'name: "Beside%d"' % n)) for n in range(6)]
        results = []

        def ask_in_turn():
            for n in range(60):
                ids, payload = asks[n % len(asks)]
                other.send(frame(*ids, 0x200 + n, payload))
                got = other.answers(expected=1)
                body = road.split_answer(got[0])[4] if got else b''
                results.append(hw.scalars(hw.decode('CSyncResponse', body)).get('op_result') if got else None)

        asking = threading.Thread(target=ask_in_turn)
        asking.start()
        for _ in range(3):
            self.assertEqual(service.reset()[0], 200, service.output()[-3000:])
        asking.join(road.EVENT_WAIT * 3)
        self.assertFalse(asking.is_alive())
        self.assertEqual(results, ['1'] * 60)
        # The desktop's connection, the first, still hears the resets.
        _, fields, _ = service.note(CUR_PRJ_CHANGE)
        self.assertEqual(fields.get('current_project_id'), '"%s"' % DEFAULT_PROJECT)

    def test_a_token_file_that_cannot_be_written_stops_the_start(self):
        folder = temp_dir(self, 'bexon-token-')
        for path in (os.path.join(folder, 'missing', 'token'), folder):
            with self.subTest(path=path):
                code, out, home = failed_start(self, {'BEXON_HARDWARE_TOKEN_FILE': path})
                self.assertEqual(code, 1, out[-2000:])
                lines = [line for line in out.splitlines() if 'the service does not start' in line]
                self.assertEqual(len(lines), 1, out[-2000:])
                self.assertIn(path, lines[0])
                self.assertNotIn('tcp port = ', out)
                self.assertFalse(os.path.exists(os.path.join(home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')) and
                                 os.listdir(os.path.join(home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')))
        self.assertEqual(os.listdir(folder), [])

    def test_a_bad_start_project_stops_the_start(self):
        folder = temp_dir(self, 'bexon-bad-project-')
        empty = os.path.join(folder, 'empty.prjz')
        open(empty, 'wb').close()
        garbage = os.path.join(folder, 'garbage.prjz')
        with open(garbage, 'wb') as f:
            f.write(b'PK\x03\x04' + bytes(range(256)) * 8)
        # An archive, but of no project.
        other = os.path.join(folder, 'other.prjz')
        subprocess.run(['python3', '-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("a.txt", "x")',
                        other], check=True)
        for path in (os.path.join(folder, 'missing.prjz'), empty, garbage, other):
            with self.subTest(path=os.path.basename(path)):
                code, out, _ = failed_start(self, {'BEXON_START_PROJECT': path})
                self.assertEqual(code, 1, out[-2000:])
                self.assertIn('BEXON_START_PROJECT', out)
                self.assertIn('the service does not start', out)
        self.assertEqual(sorted(os.listdir(folder)), ['empty.prjz', 'garbage.prjz', 'other.prjz'])

    def test_a_scenario_with_a_bad_entry_runs_none_of_its_events(self):
        folder = temp_dir(self, 'bexon-scenario-')
        good = {'at': 0, 'event': 'input-signal', 'parameters': {'slot': 1, 'port': 0, 'present': False}}
        cases = [
            (1, [good, {'at': 0, 'parameters': {}}], 'needs "at"'),
            (1, [good, {'at': 0, 'event': 'melt'}], 'no event "melt"'),
            (2, [good, good, {'at': 0, 'event': 'input-signal', 'parameters': {'slot': 1, 'port': 0,
                                                                                'present': 'no'}}], '"present"'),
        ]
        for index, events, why in cases:
            with self.subTest(why=why):
                scenario = os.path.join(folder, 'scenario%d.json' % len(events))
                with open(scenario, 'w') as f:
                    json.dump({'events': events}, f)
                service = hw.Service(self, {'BEXON_HARDWARE_SCENARIO': scenario})
                lines = [line for line in service.output().split('\n') if 'hardware scenario' in line]
                self.assertTrue(any('event %d refused' % index in line and why in line
                                    and 'no event of the file is run' in line for line in lines), lines)
                # The file's first event, sent now, is news to the desktop.
                self.assertEqual(service.post(good['event'], good['parameters'])[0], 200)
                ident, fields, _ = service.notes(1)[0]
                self.assertEqual((ident, fields.get('signal_index', '0')), (0x010302, '0'))
                self.assertNotIn('from the scenario', service.output())
                service.stop()


if __name__ == '__main__':
    hw.main()
