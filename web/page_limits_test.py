#!/usr/bin/env python3
"""volan-web's page at the server's limits, in headless chromium.

    page_limits_test.py BIN_FOLDER OUT_FOLDER

A weaver's folder nearly at its --folder-limit: the editor's save into it
is refused on the screen in the editor's words, nothing is listed for it,
and once a file is gone the same save is taken. A second browser, on a
server holding all the folders --folders lets it: the page says why, and
that it tries again. Screenshots go into OUT_FOLDER.
"""
import os
import shutil
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_support  # noqa: E402
from point_twill import point_twill_wif  # noqa: E402

BIN, OUT = sys.argv[1], sys.argv[2]

check = browser_support.Checks()
work = tempfile.mkdtemp(prefix="volan-limits-")
sessions = os.path.join(work, "sessions")
server, url = browser_support.serve(BIN, sessions, "--folder-limit", "10KB", "--folders", "1")
drivers = []


def upload(driver, page, name, text):
    local = os.path.join(work, name)
    with open(local, "w", newline="") as f:
        f.write(text)
    driver.find_element(By.ID, "upload").send_keys(local)
    return page.until(lambda: name in page.listed())


try:
    driver = browser_support.browser(os.path.join(work, "profile"))
    drivers.append(driver)
    driver.get(url)
    page = browser_support.Page(driver)
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu")
    rose = point_twill_wif("limits test")
    check(upload(driver, page, "rose.wif", rose), "the draft added")
    # Room left for less than any draft the editor writes.
    filler = "x" * (10240 - len(rose) - 40)
    check(upload(driver, page, "filler.wif", filler), "a large file added")

    page.type_line("5")
    check(page.wait_for("WIF FILE TO OPEN") != "", "the editor asks a draft")
    page.type_line("rose.wif")
    check(page.wait_for("THREAD 1 OF 8") != "", "the draft opened")
    page.canvas().send_keys("s")
    check(page.wait_for("WIF FILE TO SAVE AS") != "", "S asks a name")
    page.type_line("copy.wif")
    check(page.wait_for("CANNOT SAVE copy.wif: THE FOLDER IS FULL (10 KB)") != "",
          "the save refused in the editor's words")
    driver.save_screenshot(os.path.join(OUT, "limits-folder-full.png"))
    folder = os.path.join(sessions, page.storage("volan-folder"))
    check(not os.path.exists(os.path.join(folder, "copy.wif")), "nothing written")
    check("copy.wif" not in page.until(lambda: page.listed(), 3), "nothing listed")

    os.remove(os.path.join(folder, "filler.wif"))
    page.canvas().send_keys("s")
    check(page.wait_for("WIF FILE TO SAVE AS") != "", "S asks again")
    page.type_line("copy.wif")
    check(page.wait_for("SAVED AS copy.wif") != "", "with room, the same save taken")
    check(page.until(lambda: "copy.wif" in page.listed()), "and listed")

    # ---- another browser, on a server holding all the folders it takes ----
    other = browser_support.browser(os.path.join(work, "other-profile"))
    drivers.append(other)
    other.get(url)
    second = browser_support.Page(other)
    said = second.until(lambda: second.notice(), 20)
    check(said == "THIS SERVER HOLDS AS MANY BROWSERS' FOLDERS AS IT TAKES (1): NO NEW ONE IS "
          "MADE.\nTHIS PAGE TRIES AGAIN EVERY 10 SECONDS.", "the second browser told why: " +
          repr(said))
    other.save_screenshot(os.path.join(OUT, "limits-no-folder.png"))
    check(len(os.listdir(sessions)) == 1, "no folder made for it")
finally:
    for d in drivers:
        d.quit()
    browser_support.stop(server, check)
    shutil.rmtree(work, ignore_errors=True)

check.report("page limits test")
