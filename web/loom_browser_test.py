#!/usr/bin/env python3
"""volan-web --loom in a real browser: two weavers' pages, one loom.

    loom_browser_test.py BIN_FOLDER OUT_FOLDER

The server is given a loom.conf (a Seguin on a device that is not there, so
that the screen says the loom is not answering). A page opens a draft in the
drawdown program and presses A: its weaving screen holds the loom. A second
page does the same and is told THE LOOM IS IN USE BY ANOTHER PAGE, weaves by
key meanwhile, and cannot set up a loom of its own with L. Once the first
page goes back to the editor, the second takes the loom. Screenshots go
into OUT_FOLDER.
"""
import os
import shutil
import sys
import tempfile
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_support  # noqa: E402
from point_twill import point_twill_wif  # noqa: E402

BIN, OUT = sys.argv[1], sys.argv[2]
WIF = point_twill_wif("browser test")
NOT_ANSWERING = "THE LOOM IS NOT ANSWERING ON /nonexistent/ttyLOOM"
IN_USE = "THE LOOM IS IN USE BY ANOTHER PAGE"

check = browser_support.Checks()
work = tempfile.mkdtemp(prefix="volan-loom-browser-")
config = os.path.join(work, "loom.conf")
with open(config, "w") as f:
    f.write("loom seguin\ndevice /nonexistent/ttyLOOM\n")
# The weaver's own folders, which a page never reaches.
env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"),
           XDG_CONFIG_HOME=os.path.join(work, "config"))
server, url = browser_support.serve(BIN, os.path.join(work, "sessions"), "--loom-config", config,
                                    env=env)
pages = []


class Page(browser_support.Page):
    """A browser of its own (a profile of its own), on one session."""

    def __init__(self, name, url):
        super().__init__(browser_support.browser(os.path.join(work, "profile-" + name),
                                                 size=(1400, 1100)))
        self.name = name
        pages.append(self)
        self.driver.get(url)

    def text(self):
        return self.screen_text()

    def keys(self, keys):
        self.driver.find_element(By.ID, "screen").send_keys(keys)

    def at_the_loom(self, upload):
        """The draft uploaded, opened in the drawdown program, and A."""
        check(self.wait_for("ENTER YOUR SELECTED NUMBER"), self.name + ": the menu")
        self.driver.find_element(By.ID, "upload").send_keys(upload)
        until = time.time() + 20
        while time.time() < until and "rose.wif" not in self.driver.find_element(
                By.ID, "file-list").get_attribute("textContent"):
            time.sleep(0.2)
        self.driver.find_element(By.ID, "screen").click()
        self.keys("5" + Keys.ENTER)
        check(self.wait_for("WIF FILE TO OPEN"), self.name + ": the drawdown program")
        self.keys("rose.wif" + Keys.ENTER)
        check(self.wait_for("THREAD 1 OF 8"), self.name + ": the draft opened")
        self.keys("a")
        check(self.wait_for("AT THE LOOM"), self.name + ": the weaving screen")

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(OUT, name))


try:
    check(url.startswith("http://127.0.0.1:"), "the address printed: " + url)
    upload = os.path.join(work, "rose.wif")
    with open(upload, "w", newline="") as f:
        f.write(WIF)

    first = Page("first", url)
    first.at_the_loom(upload)
    # A key lets a screen that polls the loom only between keys see it too.
    first.keys("x")
    check(first.wait_for(NOT_ANSWERING), "the first page holds the server's loom")
    first.shot("loom-first.png")

    second = Page("second", url)
    second.at_the_loom(upload)
    check(second.wait_for(IN_USE), "the second page told the loom is in use")
    second.keys(" ")
    check(second.wait_for("PICK 2 OF 8, REPEAT 1"), "the second page weaves by key meanwhile")
    second.keys("l")
    check(second.wait_for("THE LOOM IS SET UP WHERE VOLAN-WEB RUNS"),
          "no loom is set up from a page")
    check(IN_USE in second.text(), "the loom still said to be in use")
    second.shot("loom-second.png")

    # The first page back in the editor: the loom is free, and the second
    # page takes it at its next try (every few seconds).
    first.keys("q")
    check(first.wait_for("THREAD 1 OF 8"), "the first page back in the editor")
    taken = False
    until = time.time() + 30
    while time.time() < until and not taken:
        second.keys("x")
        time.sleep(0.5)
        taken = NOT_ANSWERING in second.text()
    check(taken, "the second page took the loom once it was free")
    second.shot("loom-second-taken.png")
finally:
    for page in pages:
        page.driver.quit()
    browser_support.stop(server, check)
    shutil.rmtree(work, ignore_errors=True)

if check.failures:
    print(f"{len(check.failures)} checks failed")
    sys.exit(1)
print("the loom under volan-web: every check passed")
