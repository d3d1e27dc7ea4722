#!/usr/bin/env python3
"""The inspector's page in a real browser: headless chromium, driven by
selenium, opens the page of the running service, finds every cabinet of the
layout drawn, then sees a brightness change and a layout change sent over
the desktop protocol appear, dims while the service is gone and goes on with
a service started again, even one at the version it last drew. The rows are
named, the simulated hardware shown, a hardware event sent from its form
with the token held in the page's memory only, and the activity log listed
newest first and filtered."""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import request_road_test as road  # noqa: E402
import picture_road_test as picture  # noqa: E402

SIMULATOR_DATA = None
CHROMIUM = shutil.which('chromium') or '/usr/bin/chromium'
CHROMEDRIVER = shutil.which('chromedriver') or '/usr/bin/chromedriver'


def layout(cabinets, size=128):
    """A canvas layout document with these (port, chain index, x, y)
    cabinets, size x size each, as the layout import reads it."""
    rows = []
    for n, (port, chain, x, y) in enumerate(cabinets):
        rows.append('<CabinetInfo><id>C0FFEE00-0000-1111-2222%012X</id><PortIndex>%d</PortIndex><ZOrder>0</ZOrder>'
                    '<BelongLayer></BelongLayer><BelongGroup></BelongGroup><ParamType>0</ParamType>'
                    '<PositonX>%d</PositonX><PositonY>%d</PositonY><Width>%d</Width><Height>%d</Height>'
                    '<LockOnOff>false</LockOnOff><LayoutIndex>%d</LayoutIndex></CabinetInfo>'
                    % (n + 1, port, x, y, size, size, chain))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Layer/>\n<Group/>\n<CabinetParam/>\n<Cabinet>\n'
            + '\n'.join(rows) + '\n</Cabinet>\n').encode()


def grid(columns, rows, ports, size=128):
    """Cabinets in rows, each port's chain through its rows in turn."""
    return [(row % ports, row // ports * columns + column, column * size, row * size)
            for row in range(rows) for column in range(columns)]


class WallBrowser(road.RequestRoad):
    """The request road's service set-up with the inspector on; its own
    cases run in its own test."""

    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None

    def setUp(self):
        for program in (CHROMIUM, CHROMEDRIVER):
            self.assertTrue(os.access(program, os.X_OK), program + ' is not installed (scripts/install-deps.sh)')
        from selenium import webdriver  # noqa: F401  (python3-selenium)
        os.environ['BEXON_INSPECT_PORT'] = '9980'
        self.serial = 0x20
        self.start_service()

    def start_service(self):
        """Starts a service with its default project; its page's address in self.url."""
        self.start(with_test_file=True, simulator_data=SIMULATOR_DATA)
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output()[-3000:])
        self.assertTrue(self.wait_for('inspector http://127.0.0.1:'), self.output()[-3000:])
        self.url = road.re.search(r'inspector (http://127\.0\.0\.1:\d+/)', self.output()).group(1)
        self.client = self.clients[0]
        # One detection installs the default project, whose folder the layout import uses.
        self.client.send(picture.frame(1, 1, 0, self.next_serial()))
        got = self.client.answers(expected=1)
        self.assertTrue(got, self.output()[-3000:])
        count = road.split_answer(got[0])[2]
        if count > 1:
            self.client.answers(expected=count - 1)

    def next_serial(self):
        self.serial += 1
        return self.serial

    def request(self, main, sub, grand, payload):
        serial = self.next_serial()
        for f in picture.frames(main, sub, grand, serial, payload):
            self.client.send(f)
        while True:
            got = self.client.answers(expected=1)
            self.assertTrue(got, self.output()[-3000:])
            ids, got_serial, _, _, answer = road.split_answer(got[0])
            if (ids, got_serial) == ((main, sub, grand), serial):
                return self.decode(answer).get('op_result', '0')

    def import_layout(self, cabinets, size=128):
        self.assertEqual(self.request(3, 10, 0, picture.pictures(layout(cabinets, size))), '1', self.output()[-3000:])

    def browser(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        profile = tempfile.mkdtemp(prefix='chromium-', dir=self.dir)
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                         '--no-first-run', '--disable-extensions', '--user-data-dir=' + profile):
            options.add_argument(argument)
        service = Service(executable_path=CHROMEDRIVER,
                          service_args=['--log-path=' + os.path.join(self.dir, 'chromedriver.log')])
        driver = webdriver.Chrome(service=service, options=options)
        # The browser and its driver go even when the test fails.
        self.addCleanup(service.stop)
        self.addCleanup(driver.quit)
        return driver

    def wait_page(self, driver, script, expected):
        """Waits until the script's value on the page is the expected one;
        returns the last value seen."""
        from selenium.common.exceptions import TimeoutException
        from selenium.webdriver.support.ui import WebDriverWait
        seen = []
        try:
            WebDriverWait(driver, road.EVENT_WAIT, poll_frequency=0.1).until(
                lambda d: seen.append(d.execute_script(script)) or seen[-1] == expected)
        except TimeoutException:
            pass
        return seen[-1] if seen else None

    def state(self):
        with urllib.request.urlopen(self.url + 'api/state', timeout=30) as answer:
            return json.load(answer)

    def token(self):
        (path,) = glob.glob(os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs/*/hardware-events.token'))
        with open(path) as f:
            return f.read().strip()

    def set_brightness(self, value):
        self.assertEqual(self.request(5, 9, 1, b'\x08' + picture.varint(value)), '1')

    def version_at_least(self, version):
        """Changes the brightness until the state's version is at least this one."""
        value = 100
        while self.state()['version'] < version:
            value += 1
            self.set_brightness(value)
        return self.state()['version']

    def page_at_current_version(self, driver, script):
        """The service's version once the page shows it and it has not moved
        on meanwhile: the state may still change after a request's answer,
        as the wall's cards come in, so the service's version is read again
        at each look."""
        from selenium.common.exceptions import TimeoutException
        from selenium.webdriver.support.ui import WebDriverWait
        seen = {}

        def caught_up(d):
            seen['service'] = self.state()['version']
            seen['page'] = d.execute_script(script)
            return seen['page'] == str(seen['service']) and self.state()['version'] == seen['service']
        try:
            WebDriverWait(driver, road.EVENT_WAIT, poll_frequency=0.1).until(caught_up)
        except TimeoutException:
            self.fail('the page never showed the current version: %s of %s' % (seen.get('page'), seen.get('service')))
        return seen['service']

    # The drawing shown and /wall.svg of its version as the browser's XML
    # parser reads it, each written element by element with its attributes
    # sorted; null while the service's drawing is of another version.
    SAME_DRAWING = '''
        const done = arguments[arguments.length - 1];
        const form = (e) => e.localName + '[' + [...e.attributes].filter((a) => a.name !== 'xmlns')
          .map((a) => a.name + '=' + a.value).sort().join(' ') + ']' +
          (e.children.length ? '(' + [...e.children].map(form).join('') + ')' : '"' + e.textContent + '"');
        (async () => {
          const shown = document.querySelector('#wall svg');
          const text = await (await fetch('/wall.svg', {cache: 'no-store'})).text();
          const fresh = new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
          if (fresh.getAttribute('data-version') !== shown.getAttribute('data-version')) return done(null);
          const [a, b] = [form(shown), form(fresh)];
          let at = 0;
          while (at < a.length && a[at] === b[at]) ++at;
          done(a === b ? 'same' : 'shown ' + a.slice(at - 80, at + 160) + ' | served ' + b.slice(at - 80, at + 160));
        })().catch((e) => done('failed: ' + e));'''

    def assert_drawing_is_the_services(self, driver):
        """The page shows the service's drawing of the version it shows, as
        a fresh parse of it reads, whatever the page changed in place."""
        from selenium.webdriver.support.ui import WebDriverWait
        driver.set_script_timeout(road.EVENT_WAIT)
        seen = []
        WebDriverWait(driver, road.EVENT_WAIT, poll_frequency=0.1).until(
            lambda d: seen.append(d.execute_async_script(self.SAME_DRAWING)) or seen[-1] is not None)
        self.assertEqual(seen[-1], 'same')

    def test_page_follows_the_wall(self):
        first = grid(4, 3, 2)
        self.import_layout(first)
        driver = self.browser()
        driver.get(self.url)
        count = 'return document.querySelectorAll("#wall svg .cabinet").length'
        self.assertEqual(self.wait_page(driver, count, len(first)), len(first), self.output()[-3000:])
        # The state's sections are shown beside it.
        sections = 'return document.querySelectorAll("#state .state-section").length > 0'
        self.assertTrue(self.wait_page(driver, sections, True))

        # A brightness change over the protocol.
        brightness = 'return document.querySelector("#wall svg").getAttribute("data-brightness")'
        before = driver.execute_script(brightness)
        self.assertNotEqual(before, '1234')
        self.assertEqual(self.request(5, 9, 1, b'\x08' + picture.varint(1234)), '1')
        self.assertEqual(self.wait_page(driver, brightness, '1234'), '1234')
        caption = 'return document.querySelector("#wall svg .brightness").textContent'
        self.assertTrue(driver.execute_script(caption).startswith('1234 cd/m² ('), driver.execute_script(caption))
        self.assert_drawing_is_the_services(driver)

        # A layout change: more cabinets, on other ports, in other chains.
        second = grid(5, 4, 3)
        self.import_layout(second)
        self.assertEqual(self.wait_page(driver, count, len(second)), len(second))
        chains = 'return document.querySelectorAll("#wall svg .chain").length'
        self.assertEqual(self.wait_page(driver, chains, 3), 3)
        self.assert_drawing_is_the_services(driver)

        # The page drew some version of this service; the next service is
        # brought to that same version with another wall while the page
        # cannot reach it. A page that kept the version it drew would take
        # the new service's first answer for the wall it shows.
        self.version_at_least(6)
        version = 'return document.getElementById("version").textContent'
        drawn = self.page_at_current_version(driver, version)
        self.assertEqual(driver.execute_script(count), len(second))
        url = self.url
        driver.set_network_conditions(offline=True, latency=0, download_throughput=-1, upload_throughput=-1)
        self.stop()
        link = 'return document.getElementById("link").textContent'
        self.assertEqual(self.wait_page(driver, link, 'reconnecting'), 'reconnecting')
        # The whole page dimmed, saying since when.
        dimmed = 'return [document.body.classList.contains("lost"), document.getElementById("lost-since").textContent]'
        lost, since = driver.execute_script(dimmed)
        self.assertTrue(lost)
        self.assertRegex(since, r'^since \d\d:\d\d:\d\d')
        self.start_service()
        self.assertEqual(self.url, url)
        third = grid(2, 2, 1)
        self.import_layout(third)
        self.assertLessEqual(self.state()['version'], drawn, 'the new service starts past the version drawn')
        self.assertEqual(self.version_at_least(drawn), drawn)
        driver.set_network_conditions(offline=False, latency=0, download_throughput=-1, upload_throughput=-1)
        # Live again only once it shows the new service's wall.
        self.assertEqual(self.wait_page(driver, link, 'live'), 'live')
        self.assertEqual(driver.execute_script(count), len(third))
        self.assertEqual(driver.execute_script(dimmed)[0], False)

    def cpu_seconds(self):
        """The service's processor time so far, all its threads."""
        with open('/proc/%d/stat' % self.proc.pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')

    def idle_share(self):
        """The service's share of a processor over a wait on the state's long
        poll that saw no change; None when every wait saw one."""
        version = self.state()['version']
        for _ in range(5):
            before, at = self.cpu_seconds(), time.monotonic()
            try:
                with urllib.request.urlopen(self.url + 'api/state?since=%d' % version, timeout=60) as answer:
                    version = json.load(answer)['version']
            except urllib.error.HTTPError as error:
                self.assertEqual(error.code, 304)
                return (self.cpu_seconds() - before) / (time.monotonic() - at)
        return None

    def screenshot(self, driver, name):
        """Saved to $BEXON_WALL_SCREENSHOTS when it names a folder."""
        folder = os.environ.get('BEXON_WALL_SCREENSHOTS')
        if folder:
            driver.get_screenshot_as_file(os.path.join(folder, name + '.png'))

    def test_ten_thousand_cabinets_on_eight_ports(self):
        """The page at 10,000 cabinets: drawn whole, a change shown, the page
        a few screens high; the figures (how soon, how high, how much of a
        processor the service takes with the page open and nothing changing)
        are printed."""
        hardware = self.state()['hardware']
        for cable in hardware['cables']:
            if cable['slot'] == 7 and not cable['connected']:
                self.assertTrue(self.post('api/hardware/output-link', {'slot': 7, 'port': cable['port'], 'connected': True})['applied'])
        ports = len([c for c in hardware['cables'] if c['slot'] == 7])
        self.assertGreaterEqual(ports, 8)
        # 125 columns by 80 rows of 8-pixel cabinets; the last rows past the canvas's foot.
        cabinets = grid(125, 80, 8, size=8)
        self.import_layout(cabinets, size=8)
        driver = self.browser()
        driver.set_window_size(1400, 1000)
        driver.get(self.url)
        count = 'return document.querySelectorAll("#wall svg .cabinet").length'
        self.assertEqual(self.wait_page(driver, count, len(cabinets)), len(cabinets), self.output()[-3000:])
        lit = 'return document.querySelectorAll("#wall svg .cabinet:not([data-dark])").length'
        self.wait_page(driver, lit, len(cabinets))
        self.screenshot(driver, 'wall-10000')
        legend = 'return document.querySelectorAll("#wall svg .legend-port").length'
        self.assertEqual(driver.execute_script(legend), ports)
        # A drawing this large carries no tooltips; the page makes one as the pointer comes.
        tooltip = ('const c = document.querySelector("#wall svg .cabinet[data-port=\'3\'][data-chain=\'7\']");'
                   'const before = c.querySelector("title") !== null;'
                   'c.dispatchEvent(new MouseEvent("mouseover", {bubbles: true}));'
                   'return [before, c.querySelector("title").textContent]')
        self.assertEqual(driver.execute_script(tooltip), [False, 'slot 7 · port 3 (global 3) · card 7: lit'])

        # A change over the protocol, timed from its answer to the page.
        brightness = 'return document.querySelector("#wall svg").getAttribute("data-brightness")'
        driver.execute_script('window.keptCabinet = document.querySelector("#wall svg .cabinet[data-port=\'3\'][data-chain=\'7\']");'
                              'window.keptFill = window.keptCabinet.getAttribute("fill")')
        self.assertNotEqual(driver.execute_script(brightness), '600')
        self.set_brightness(600)
        answered = time.monotonic()
        self.assertEqual(self.wait_page(driver, brightness, '600'), '600')
        shown = time.monotonic() - answered
        # The drawing changed in place: the same cabinet, its fill and no
        # more its tooltip changed, and all as the service draws it.
        kept = ('const c = document.querySelector("#wall svg .cabinet[data-port=\'3\'][data-chain=\'7\']");'
                'return [c === window.keptCabinet, c.getAttribute("fill") !== window.keptFill, c.querySelector("title")]')
        self.assertEqual(driver.execute_script(kept), [True, True, None])
        self.assert_drawing_is_the_services(driver)

        # The page's height in screens, with the state's sections as they open.
        screens = driver.execute_script('return document.documentElement.scrollHeight / window.innerHeight')
        self.assertLessEqual(screens, 10)

        # Nothing changing, the page open: the service's share of a
        # processor while a wait for a change ends with none (304).
        share = self.idle_share()
        print('10000 cabinets: change shown %.2f s after its answer; page %.1f screens; service %s of a '
              'processor with the page open, idle' % (shown, screens, '-' if share is None else '%.1f %%' % (share * 100)),
              file=sys.stderr)

    def text_of(self, driver, selector):
        return driver.execute_script('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)',
                                     selector)

    def test_rows_are_named_and_a_hardware_event_goes_from_its_form(self):
        driver = self.browser()
        driver.get(self.url)
        cables = 'return [...document.querySelectorAll("#hardware table.cables tr")].map((r) => r.textContent)'
        self.assertTrue(self.wait_page(driver, cables + '.includes("slot 7 · port 1 (global 1)connected")', True))
        # The state's rows by name, with the numbers the events and the
        # cabinets take: output ports, inputs, receivers; board types by their names.
        names = 'return [...document.querySelectorAll("#state td.name")].map((e) => e.textContent)'
        wanted = ['slot 7 · port 0 (global 0)', 'slot 7 · port 1 (global 1)', 'slot 1 · HDMI port 0', 'slot 1 · HDMI port 1']
        has = names + '.filter((n) => %s.includes(n)).filter((n, i, all) => all.indexOf(n) === i).length' % json.dumps(wanted)
        self.assertEqual(self.wait_page(driver, has, len(wanted)), len(wanted), driver.execute_script(names))
        boards = 'return document.querySelector("[data-section=boards]").textContent'
        for name in ('Board_HDMIx4In', 'Board_5GNetport', 'Board_Main'):
            self.assertIn(name, driver.execute_script(boards))
        temperatures = self.text_of(driver, '#hardware table.temperatures td.name')
        self.assertIn('slot 1 · Board_HDMIx4In', temperatures)
        # The frames' heading counts the rows it lists: all of them, or the newest of more.
        shown = 'return [document.getElementById("frame-total").textContent, document.querySelectorAll("#frames tr.frame").length]'
        self.assertTrue(self.wait_page(driver, 'return document.getElementById("frame-total").textContent !== "-"', True))
        text, rows = driver.execute_script(shown)
        counted = re.fullmatch(r'all (\d+)|the last (\d+) of (\d+)', text)
        self.assertTrue(counted, text)
        if counted.group(1):
            self.assertEqual(int(counted.group(1)), rows, text)
        else:
            self.assertEqual(int(counted.group(2)), rows, text)
            self.assertGreater(int(counted.group(3)), rows, text)

        # The event's form: the token asked once, then held in memory only.
        form = '#events form[data-event="output-link"]'
        self.assertTrue(self.wait_page(driver, 'return !!document.querySelector(%r)' % form, True))
        driver.find_element('id', 'token').send_keys(self.token())
        for name, value in (('slot', '7'), ('port', '1')):
            driver.find_element('css selector', form + ' [name=%s]' % name).send_keys(value)
        driver.execute_script('document.querySelector(%r).value = "false"' % (form + ' [name=connected]'))
        driver.find_element('css selector', form + ' button').click()
        result = 'return document.querySelector(%r).textContent' % (form + ' .result')
        self.assertEqual(self.wait_page(driver, result, 'applied'), 'applied', self.output()[-3000:])
        self.assertEqual(self.wait_page(driver, cables + '.includes("slot 7 · port 1 (global 1)unplugged")', True), True)
        kept = ('return [localStorage.length, sessionStorage.length, document.cookie, document.getElementById("token").value,'
                ' document.getElementById("token-ask").hidden]')
        self.assertEqual(driver.execute_script(kept), [0, 0, '', '', True])
        # The next event goes without asking again.
        signal = '#events form[data-event="input-signal"]'
        for name, value in (('slot', '1'), ('port', '0')):
            driver.find_element('css selector', signal + ' [name=%s]' % name).send_keys(value)
        driver.execute_script('document.querySelector(%r).value = "false"' % (signal + ' [name=present]'))
        driver.find_element('css selector', signal + ' button').click()
        result = 'return document.querySelector(%r).textContent' % (signal + ' .result')
        self.assertEqual(self.wait_page(driver, result, 'applied'), 'applied')
        signals = 'return [...document.querySelectorAll("#hardware table.signals tr")].map((r) => r.textContent)'
        self.assertEqual(self.wait_page(driver, signals + '.some((t) => t.startsWith("slot 1 · HDMI port 0none"))', True),
                         True)

    def post(self, path, body):
        """POSTs JSON with the run's token; the answer's document."""
        request = urllib.request.Request(self.url + path, data=json.dumps(body).encode(), method='POST',
                                         headers={'Authorization': 'Bearer ' + self.token(),
                                                  'Content-Type': 'application/json'})
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.load(answer)

    def test_the_default_wall_breaks_heals_and_is_reset_with_every_step_in_the_log(self):
        driver = self.browser()
        driver.get(self.url)
        count = 'return document.querySelectorAll("#wall svg .cabinet").length'
        chains = 'return document.querySelectorAll("#wall svg .chain").length'
        start = self.state()
        wall = len(start['wall']['cabinets'])
        self.assertGreaterEqual(wall, 24)
        self.assertEqual(self.wait_page(driver, count, wall), wall, self.output()[-3000:])
        self.assertEqual(self.wait_page(driver, chains, 2), 2)
        log = 'return [...document.querySelectorAll("#log tr.entry td.what")].map((e) => e.textContent)'

        def logged(text):
            return self.wait_page(driver, log + '.some((t) => t.includes(%s))' % json.dumps(text), True)

        # The drawing's looks: why each cabinet is dark, "lit" for the others.
        looks = ('return Object.fromEntries([...document.querySelectorAll("#wall svg .cabinet")]'
                 '.map((c) => [c.dataset.port + ":" + c.dataset.chain, c.dataset.dark || "lit"]))')
        lit = {'%d:%d' % (port, place): 'lit' for port in (0, 1) for place in range(12)}
        self.assertEqual(self.wait_page(driver, looks, lit), lit)

        # A request over the protocol, as the log lists it; the brightness
        # in nits with its share of the cabinets' 1500 cd/m².
        serial = self.serial + 1
        self.set_brightness(750)
        self.assertTrue(logged('(5,9,1) serial %d → success' % serial), driver.execute_script(log)[:5])
        # What was asked: the request's fields beside its answer.
        self.assertTrue(logged('"brightness":750'), driver.execute_script(log)[:5])
        caption = 'return document.querySelector("#wall svg .brightness").textContent'
        self.assertEqual(self.wait_page(driver, caption, '750 cd/m² (50 %)'), '750 cd/m² (50 %)')

        # One cable pulled, one chain cut to 5 cards: those cabinets dark, the others lit.
        for event, fault, undo, dark in (
                ('output-link', {'slot': 7, 'port': 1, 'connected': False}, {'connected': True},
                 {'1:%d' % place: 'no link' for place in range(12)}),
                ('receiving-chain', {'slot': 7, 'port': 0, 'cards': 5}, {'cards': 12},
                 {'0:%d' % place: 'chain shorter than the wall' for place in range(5, 12)})):
            self.assertTrue(self.post('api/hardware/' + event, fault)['applied'])
            self.assertEqual(self.wait_page(driver, looks, {**lit, **dark}), {**lit, **dark}, event)
            self.assertTrue(self.post('api/hardware/' + event, dict(fault, **undo))['applied'])
            self.assertEqual(self.wait_page(driver, looks, lit), lit, event)

        # The output board pulled: its links lost, its cards gone; every
        # cabinet dark, the board's cables and chains gone, and the log the
        # notifications.
        self.assertTrue(self.post('api/hardware/board', {'slot': 7, 'present': False})['applied'])
        pulled = {at: 'board pulled' for at in lit}
        self.assertEqual(self.wait_page(driver, looks, pulled), pulled)
        cables = 'return [...document.querySelectorAll("#hardware table.cables td:nth-child(2)")].map((e) => e.textContent)'
        self.assertTrue(self.wait_page(driver, cables + '.every((t) => t === "gone (board pulled)")', True),
                        driver.execute_script(cables))
        temperatures = 'return [...document.querySelectorAll("#hardware table.temperatures tr")].map((r) => r.textContent)'
        self.assertTrue(self.wait_page(driver, temperatures + '.some((t) => t.includes("slot 7") && t.includes("(pulled)"))',
                                       True))
        self.assertTrue(logged('0x010402'))
        self.assertTrue(logged('board {"present":false,"slot":7} from http: applied'))
        # Inserted again: the links and the cards come back, the wall lit.
        self.assertTrue(self.post('api/hardware/board', {'slot': 7, 'present': True})['applied'])
        self.assertTrue(logged('0x010401'))
        self.assertEqual(self.wait_page(driver, looks, lit), lit)

        # A temperature: the hardware section and the notification.
        self.assertTrue(self.post('api/hardware/soc-temperature', {'celsius': 90})['applied'])
        self.assertTrue(self.wait_page(driver, temperatures + '.includes("SoC90")', True))
        self.assertTrue(logged('0x010202'))

        # The reset: the log starts again with what the reset sent, the wall
        # and the picture as at start.
        version = self.post('api/reset', {})['version']
        self.assertGreater(version, 0)
        self.assertTrue(logged('0x010701'))
        self.assertTrue(self.wait_page(driver, log + '.includes("reset")', True))
        # The service's log holds only what came after the reset; the page
        # keeps what it listed before.
        with urllib.request.urlopen(self.url + 'api/log', timeout=30) as answer:
            kept = json.load(answer)['entries']
        self.assertFalse([e for e in kept if e['kind'] == 'notification' and e['id'] == 0x010402], kept[:3])
        self.assertTrue([e for e in kept if e['kind'] == 'notification' and e['id'] == 0x010701], kept[:3])
        brightness = 'return document.querySelector("#wall svg").getAttribute("data-brightness")'
        first = str(start['picture']['brightness'])
        self.assertEqual(self.wait_page(driver, brightness, first), first)
        self.assertEqual(self.wait_page(driver, count, wall), wall)
        self.assertEqual(self.wait_page(driver, looks, lit), lit)
        self.assertEqual(self.wait_page(driver, temperatures + '.includes("SoC90")', False), False)

    def test_the_log_lists_newest_first_and_filters(self):
        driver = self.browser()
        # A fake of the log's route in the page: the test gives its answers.
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': FAKE_LOG})
        driver.get(self.url)
        rows = 'return [...document.querySelectorAll("#log tr.entry")].map((r) => r.dataset.seq)'
        # No log from the service: the list says so.
        driver.execute_script('window.fakeLog.answer(404, null)')
        missing = 'return document.querySelector("#log .log-missing") !== null'
        self.assertTrue(self.wait_page(driver, missing, True))
        driver.execute_script('window.fakeLog.answer(200, arguments[0])', LOG)
        self.assertEqual(self.wait_page(driver, rows, ['5', '4', '3', '2', '1']), ['5', '4', '3', '2', '1'])
        what = self.text_of(driver, '#log tr.entry td.what')
        self.assertTrue(what[4].startswith('GetDeviceInfoRequest (1,1,0) serial 7'), what[4])
        self.assertIn('refused: no such slot', what[2])
        self.assertIn('CTemperatureNotice 0x010202', what[3])
        driver.execute_script('const s = document.getElementById("log-kind"); s.value = "request";'
                              ' s.dispatchEvent(new Event("change"))')
        self.assertEqual(driver.execute_script(rows), ['4', '1'])
        driver.execute_script('const k = document.getElementById("log-kind"); k.value = "";'
                              ' const s = document.getElementById("log-connection"); s.value = "2";'
                              ' s.dispatchEvent(new Event("change"))')
        self.assertEqual(driver.execute_script(rows), ['5', '4'])
        # Newer entries come on top.
        driver.execute_script('window.fakeLog.answer(200, arguments[0])',
                              dict(LOG, first_seq=1, last_seq=6, entries=[dict(LOG['entries'][0], seq=6, connection=2)]))
        self.assertEqual(self.wait_page(driver, rows, ['6', '5', '4']), ['6', '5', '4'])
        # A log of a new run, or after a reset, counts from 1 again: it replaces the list.
        driver.execute_script('const s = document.getElementById("log-connection"); s.value = "";'
                              ' s.dispatchEvent(new Event("change"))')
        driver.execute_script('window.fakeLog.answer(200, arguments[0])',
                              dict(LOG, first_seq=1, last_seq=2, entries=LOG['entries'][:2]))
        self.assertEqual(self.wait_page(driver, rows, ['2', '1']), ['2', '1'])


# The log's route as the page's script fetches it, answered by the test:
# each fetch of /api/log waits for the test's next answer.
FAKE_LOG = """
(() => {
  const real = window.fetch.bind(window);
  const waiting = [], given = [];
  window.fakeLog = {answer(status, doc) {
    const r = new Response(doc === null ? '' : JSON.stringify(doc), {status, headers: {'Content-Type': 'application/json'}});
    if (waiting.length) waiting.shift()(r); else given.push(r);
  }};
  window.fetch = (url, options) => {
    if (String(url).startsWith('/api/log')) {
      return given.length ? Promise.resolve(given.shift()) : new Promise((done) => waiting.push(done));
    }
    return real(url, options);
  };
})();
"""

LOG = {'schema': 1, 'first_seq': 1, 'last_seq': 5, 'dropped': 0, 'entries': [
    {'seq': 1, 't_s': 1.5, 'kind': 'request', 'connection': 1, 'main': 1, 'sub': 1, 'grand': 0,
     'name': 'GetDeviceInfoRequest', 'serial': 7, 'result': 1, 'took_ms': 0.4},
    {'seq': 2, 't_s': 2.0, 'kind': 'notification', 'id': 66050, 'name': 'CTemperatureNotice', 'connection': 1,
     'fields': {'celsius': 70}},
    {'seq': 3, 't_s': 2.5, 'kind': 'hardware-event', 'event': 'board', 'parameters': {'slot': 9, 'present': False},
     'applied': False, 'reason': 'no such slot', 'changed': False, 'from': 'http'},
    {'seq': 4, 't_s': 3.0, 'kind': 'request', 'connection': 2, 'main': 5, 'sub': 9, 'grand': 1,
     'name': 'SetBrightnessRequest', 'serial': 8, 'result': 3, 'reason': 'busy', 'took_ms': 1.25},
    {'seq': 5, 't_s': 3.5, 'kind': 'connection', 'connection': 2, 'what': 'opened', 'peer': '127.0.0.1:54321'},
]}


def main():
    global SIMULATOR_DATA
    at = sys.argv.index('--simulator-data')
    SIMULATOR_DATA = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    road.main()


if __name__ == '__main__':
    main()
