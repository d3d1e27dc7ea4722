#!/usr/bin/env python3
"""The inspector's page in a real browser: headless chromium, driven by
selenium, opens the page of the running service, finds every cabinet of the
layout drawn, then sees a brightness change and a layout change sent over
the desktop protocol appear, and goes on with a service started again."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import request_road_test as road  # noqa: E402
import picture_road_test as picture  # noqa: E402

SIMULATOR_DATA = None
CHROMIUM = shutil.which('chromium') or '/usr/bin/chromium'
CHROMEDRIVER = shutil.which('chromedriver') or '/usr/bin/chromedriver'


def layout(cabinets):
    """A canvas layout document with these (port, chain index, x, y)
    cabinets, 128 x 128 each, as the layout import reads it."""
    rows = []
    for n, (port, chain, x, y) in enumerate(cabinets):
        rows.append('<CabinetInfo><id>C0FFEE00-0000-1111-2222%012X</id><PortIndex>%d</PortIndex><ZOrder>0</ZOrder>'
                    '<BelongLayer></BelongLayer><BelongGroup></BelongGroup><ParamType>0</ParamType>'
                    '<PositonX>%d</PositonX><PositonY>%d</PositonY><Width>128</Width><Height>128</Height>'
                    '<LockOnOff>false</LockOnOff><LayoutIndex>%d</LayoutIndex></CabinetInfo>'
                    % (n + 1, port, x, y, chain))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Layer/>\n<Group/>\n<CabinetParam/>\n<Cabinet>\n'
            + '\n'.join(rows) + '\n</Cabinet>\n').encode()


def grid(columns, rows, ports):
    """Cabinets in rows, each row one port's chain."""
    return [(row % ports, column, column * 128, row * 128) for row in range(rows) for column in range(columns)]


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
        self.start(with_test_file=True)
        # The service started by bare name finds SimulatorData in its working folder.
        shutil.copytree(SIMULATOR_DATA, os.path.join(self.dir, 'SimulatorData'))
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

    def import_layout(self, cabinets):
        self.assertEqual(self.request(3, 10, 0, picture.pictures(layout(cabinets))), '1', self.output()[-3000:])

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
        self.assertTrue(driver.execute_script(caption).startswith('brightness 1234'))

        # A layout change: more cabinets, on other ports, in other chains.
        second = grid(5, 4, 3)
        self.import_layout(second)
        self.assertEqual(self.wait_page(driver, count, len(second)), len(second))
        chains = 'return document.querySelectorAll("#wall svg .chain").length'
        self.assertEqual(self.wait_page(driver, chains, 3), 3)

        # The service restarts on the same port: the page reconnects and
        # follows the new one, whose versions count from the start again.
        url = self.url
        self.stop()
        link = 'return document.getElementById("link").textContent'
        self.assertEqual(self.wait_page(driver, link, 'reconnecting'), 'reconnecting')
        self.start_service()
        self.assertEqual(self.url, url)
        third = grid(2, 2, 1)
        self.import_layout(third)
        self.assertEqual(self.wait_page(driver, count, len(third)), len(third))
        self.assertEqual(driver.execute_script(link), 'live')


def main():
    global SIMULATOR_DATA
    at = sys.argv.index('--simulator-data')
    SIMULATOR_DATA = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    road.main()


if __name__ == '__main__':
    main()
