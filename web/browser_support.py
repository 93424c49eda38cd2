"""What the browser tests of volan-web share: the server started with a free
port, headless chromium through chromedriver with a profile of its own (so
that a browser closed and opened again keeps its storage), a tab that keeps
what the page sends, and the screen read back from the page's text."""
import os
import shutil
import signal
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


class Checks:
    def __init__(self):
        self.failures = []

    def __call__(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("FAILED:", what, flush=True)
        return condition

    def report(self, test):
        """The test's last word: what failed, and a failing status; or that it passed."""
        if self.failures:
            print(len(self.failures), "failed:", "; ".join(self.failures))
            sys.exit(1)
        print(test, "passed")


def serve(bin_folder, sessions, *more, env=None):
    """volan-web on a free port; the server and the address it printed."""
    server = subprocess.Popen([os.path.join(bin_folder, "volan-web"), "--port", "0", "--folder",
                               sessions, *more], stdout=subprocess.PIPE, text=True, env=env)
    return server, server.stdout.readline().strip()


def stop(server, check):
    """The server told to end (SIGTERM), and killed where it has not within 20 seconds."""
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(timeout=20)
    except subprocess.TimeoutExpired:
        server.kill()
        check.failures.append("the server did not end on SIGTERM")


# What the page sends, kept for the checks: each message as its bytes.
KEEP_SENT = """
    window.sentKeys = [];
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      window.sentKeys.push(Array.from(new Uint8Array(data.buffer || data)));
      return send.call(this, data);
    };"""


def browser(profile, downloads=None, size=(1400, 1000)):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for a in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync",
              f"--window-size={size[0]},{size[1]}", "--user-data-dir=" + profile]:
        options.add_argument(a)
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")
    if downloads:
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.set_script_timeout(30)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": KEEP_SENT})
    return driver


class Page:
    """The page in the driver's current tab, read as a weaver sees it."""

    def __init__(self, driver):
        self.driver = driver

    def sent(self):
        """The keys sent since the last look (not the window's size)."""
        return self.driver.execute_script(
            "const s = window.sentKeys || []; window.sentKeys = [];"
            "return s.filter((k) => k[0] === 75);")

    def screen_text(self):
        return self.driver.find_element(By.ID, "screen-text").get_attribute("textContent")

    def wait_for(self, text, seconds=30):
        until = time.time() + seconds
        while time.time() < until:
            shown = self.screen_text()
            if text in shown:
                return shown
            time.sleep(0.05)
        print("--- the screen, waiting for", repr(text), "---\n" + self.screen_text(), flush=True)
        return ""

    def until(self, what, seconds=20):
        until = time.time() + seconds
        while time.time() < until:
            got = what()
            if got:
                return got
            time.sleep(0.1)
        return what()

    def canvas(self):
        return self.driver.find_element(By.ID, "screen")

    def type_line(self, line):
        from selenium.webdriver.common.keys import Keys
        self.canvas().send_keys(line + Keys.ENTER)

    def notice(self):
        shown = self.driver.find_element(By.ID, "notice").is_displayed()
        return self.driver.find_element(By.ID, "notice-text").text if shown else ""

    def storage(self, name):
        return self.driver.execute_script("return localStorage.getItem(arguments[0])", name)

    def listed(self):
        """The names in the file list, in order."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#file-list tr')].map((r) => r.dataset.name)")

    def buttons(self):
        """The labels of the keys the program offers, in order."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#offered button')].map((b) => b.textContent)")

    def box(self, element_id):
        return self.driver.execute_script(
            "const b = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [b.left, b.top, b.width, b.height, innerWidth, innerHeight];", element_id)

    def touch(self, kind, points):
        """A touch event through the browser's input, at page points [(x, y)]."""
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})
