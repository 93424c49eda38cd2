#!/usr/bin/env python3
"""volan-web's page for a weaver who never opens a terminal, in headless chromium.

    page_test.py BIN_FOLDER OUT_FOLDER

The browser's own folder: a draft saved, the browser closed past the
reconnect time and opened again, the draft listed and opened by its OPEN;
two tabs sharing the folder; the folder kept and, unused past --keep,
removed. The keys a program offers as buttons (the editor's, none in
YARNCALC); Ctrl-C asking first; the on-screen keyboard's field typing into
the editor; a tap toggling a cell and two fingers turning the wheel; the
cell screen at every window size (screenshots in OUT_FOLDER, the upload
control in view at 1280 x 720, cells at least 12 pixels high at 390 x 844);
and the bytes a key costs on the wire, printed.
"""
import json
import os
import re
import shutil
import sys
import tempfile
import time
import zlib

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_support  # noqa: E402
from point_twill import point_twill_wif  # noqa: E402

BIN, OUT = sys.argv[1], sys.argv[2]
WIF = point_twill_wif("page test")
RECONNECT = 3

check = browser_support.Checks()
work = tempfile.mkdtemp(prefix="volan-page-")
sessions = os.path.join(work, "sessions")
profile = os.path.join(work, "profile")
server, url = browser_support.serve(BIN, sessions, "--reconnect", str(RECONNECT), "--keep", "1")
driver = None


def shot(name):
    driver.save_screenshot(os.path.join(OUT, name))


def open_browser():
    global driver
    driver = browser_support.browser(profile)
    driver.get(url)
    return browser_support.Page(driver)


def close_browser():
    global driver
    driver.quit()
    driver = None


def folder_of(page):
    return page.until(lambda: page.storage("volan-folder") or "")


def row_of(page, name):
    return driver.find_element(By.CSS_SELECTOR, f"#file-list tr[data-name='{name}']")


def button(label):
    return [b for b in driver.find_elements(By.CSS_SELECTOR, "#offered button")
            if b.text == label][0]


def wire_since(page, start):
    return driver.execute_script("return volanStats.wire.slice(arguments[0])", start)


def settled_screen(page, other_than=None):
    """The cell screen once the window has settled: the page tells its size,
    and the program draws the screen at it (a size other than `other_than`).
    Its columns and rows, and its box with the window's width inside."""
    time.sleep(0.6)
    page.until(lambda: "x".join([page.canvas().get_attribute("data-columns"),
                                 page.canvas().get_attribute("data-rows")]) ==
               page.canvas().get_attribute("data-window") != other_than, 30)
    time.sleep(0.3)
    box = page.box("screen")
    box[4] = driver.execute_script("return document.documentElement.clientWidth")
    return (int(page.canvas().get_attribute("data-columns")),
            int(page.canvas().get_attribute("data-rows")), box)


def wire_count():
    return driver.execute_script("return volanStats.wire.length")


try:
    # ---- a new browser: a folder of its own, the menu, no buttons ----
    page = open_browser()
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu")
    folder = folder_of(page)
    check(re.fullmatch(r"[0-9a-f]{32}", folder or "") is not None, "a folder id kept: " + repr(folder))
    check(os.path.isdir(os.path.join(sessions, folder)), "the folder made on the server")
    check(page.buttons() == [], "no buttons at the menu: " + repr(page.buttons()))

    # YARNCALC asks typed lines: no buttons.
    page.type_line("1")
    check(page.wait_for("ITEM TO BE WOVEN?") != "", "YARNCALC's first question")
    check(page.buttons() == [], "no buttons in YARNCALC: " + repr(page.buttons()))

    # Ctrl-C asks first: no, and nothing is sent; yes, and the suite ends.
    page.sent()
    chain = browser_support.webdriver.ActionChains(driver)
    chain.key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    check(page.until(page.notice) == "END THE WEAVING SUITE?", "Ctrl-C asks: " + repr(page.notice()))
    shot("page-ctrl-c.png")
    browser_support.webdriver.ActionChains(driver).send_keys("n").perform()
    check(page.until(lambda: page.notice() == ""), "N: the question gone")
    check(page.sent() == [], "N: nothing sent")
    check("ITEM TO BE WOVEN?" in page.screen_text(), "N: YARNCALC goes on")
    chain = browser_support.webdriver.ActionChains(driver)
    chain.key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    page.until(page.notice)
    driver.find_element(By.ID, "yes").click()
    check(page.sent() == [[75, 4, 0, 0, 0, 0, 0, 0, 0]], "YES: Ctrl-C sent")
    check("THE SESSION HAS ENDED" in page.until(lambda: "ENDED" in page.notice() and page.notice()),
          "YES: the suite ended")
    driver.find_element(By.ID, "again").click()
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "a new session")
    check(folder_of(page) == folder, "the new session in the same folder")

    # ---- a draft added, opened by its OPEN in DALWICK, edited with the buttons ----
    local = os.path.join(work, "birdseye.wif")
    with open(local, "w", newline="") as f:
        f.write(WIF)
    driver.find_element(By.ID, "upload").send_keys(local)
    check(page.until(lambda: "birdseye.wif" in page.listed()), "the upload listed")
    row = row_of(page, "birdseye.wif")
    check(re.fullmatch(r"\d{4}\u2011\d\d\u2011\d\d \d\d:\d\d",
                       row.find_element(By.CSS_SELECTOR, ".time").text)
          is not None, "the upload's time listed")
    check(row.find_element(By.CSS_SELECTOR, ".size").text == f"{len(WIF):,} BYTES", "its size")
    check(page.until(lambda: driver.execute_script(
        "const i = arguments[0].querySelector('img'); return i && i.complete && i.naturalWidth > 0",
        row)), "a picture of its cloth")
    page.type_line("5")
    check(page.wait_for("WIF FILE TO OPEN") != "", "DALWICK asks for a file")
    page.sent()
    row_of(page, "birdseye.wif").find_element(By.CSS_SELECTOR, "button.open").click()
    check(page.wait_for("THREAD 1 OF 8") != "", "OPEN opened the draft")
    check(page.sent()[-1] == [75, 2, 0, 0, 0, 0, 0, 0, 0], "OPEN typed the name and Return")
    want = ["OPEN", "SAVE", "PRINT", "UNDO", "REDO", "VIEW", "KEYS", "DONE"]
    check(page.until(lambda: page.buttons() == want), "the editor's buttons: " + repr(page.buttons()))
    shot("page-editor-buttons.png")
    # OPEN where no name is asked for (the editor waits for keys): said what to do first.
    page.sent()
    row_of(page, "birdseye.wif").find_element(By.CSS_SELECTOR, "button.open").click()
    check(page.until(lambda: "ANSWER ITS QUESTION FIRST" in driver.find_element(
        By.ID, "open-status").text), "OPEN says what to do first")
    check(page.sent() == [], "and types nothing")
    button("VIEW").click()
    check(page.wait_for("STRUCTURE VIEW") != "", "the VIEW button changed the view")
    check(page.sent() == [[75, 0, ord("V"), 0, 0, 0, 0, 0, 0]], "VIEW sent V")
    check(driver.switch_to.active_element.get_attribute("id") == "screen", "keys back on the screen")

    # The wire: a cursor move, a toggle.
    stats_from = wire_count()
    costs = {}
    for name, k in [("cursor move", Keys.ARROW_RIGHT), ("toggle", " ")]:
        before = wire_count()
        browser_support.webdriver.ActionChains(driver).send_keys(k).perform()
        page.until(lambda: wire_count() > before)
        time.sleep(0.3)
        costs[name] = wire_since(page, before)

    # A tap toggles the cell it is on: thread 3 (column 6, after the harness
    # numbers and the frame) onto harness 1 (row 7, under the ruler, the warp
    # colours and the frame), in the grid the editor's screen takes.
    left, top, width, height, _, _ = page.box("screen")
    columns = int(page.canvas().get_attribute("data-columns"))
    lines = int(page.canvas().get_attribute("data-rows"))
    x, y = left + 5.5 * width / columns, top + 6.5 * height / lines
    page.sent()
    page.touch("touchStart", [(x, y)])
    page.touch("touchEnd", [])
    check(page.until(lambda: "THREAD 3 OF 8" in page.screen_text()), "the tap moved the cursor")
    tapped = page.sent()
    check(tapped == [[75, 19, 0, 0, 1, 0, 7, 0, 6]],
          "the tap sent as one press on row 7, column 6: " + repr(tapped))
    check(page.screen_text().split("\n")[6][5] == "\u2588", "the tap threaded thread 3 on harness 1")
    # Two fingers dragged up: the wheel turned down.
    page.touch("touchStart", [(x, y + 200), (x + 40, y + 200)])
    for step in range(1, 6):
        page.touch("touchMove", [(x, y + 200 - 30 * step), (x + 40, y + 200 - 30 * step)])
    page.touch("touchEnd", [])
    turns = page.sent()
    check(len(turns) >= 2 and all(t[:5] == [75, 19, 0, 0, 5] for t in turns),
          "two fingers turned the wheel: " + repr(turns))

    # The on-screen keyboard's field types into the editor.
    driver.find_element(By.ID, "keyboard").click()
    field = driver.find_element(By.ID, "typing")
    check(field.is_displayed() and driver.switch_to.active_element == field, "the field, focused")
    shot("page-keyboard.png")
    page.sent()
    field.send_keys("v")
    check(page.wait_for("CLOTH VIEW") != "", "v typed in the field changed the view")
    field.send_keys(Keys.BACKSPACE)
    field.send_keys(Keys.ENTER)
    check(page.sent() == [[75, 0, ord("v"), 0, 0, 0, 0, 0, 0], [75, 1, 0, 0, 0, 0, 0, 0, 0],
                          [75, 2, 0, 0, 0, 0, 0, 0, 0]], "the field sent v, Backspace, Return")
    driver.find_element(By.ID, "keyboard").click()
    check(not field.is_displayed(), "the field put away")

    # Saved under a new name, with the SAVE button and a typed line.
    button("SAVE").click()
    check(page.wait_for("WIF FILE TO SAVE AS") != "", "SAVE asks a name")
    before = wire_count()
    page.type_line("rosepath.wif")
    check(page.wait_for("SAVED AS rosepath.wif") != "", "the draft saved")
    time.sleep(0.3)
    costs["typed line (13 keys)"] = wire_since(page, before)
    check(page.until(lambda: "rosepath.wif" in page.listed()), "the saved draft listed")
    check(page.listed()[0] == "rosepath.wif", "the newest first: " + repr(page.listed()))
    print("bytes on the wire a key (each message):", json.dumps(costs), flush=True)
    for name, sizes in costs.items():
        # A typed line's keys are a few bytes each (its Return redraws what
        # the answer changed; a page behind gets the screen whole, once).
        # A toggle changes a column of the cloth as tall as the window is.
        middle = sorted(sizes)[len(sizes) // 2] if sizes else 1000
        check(middle < (100 if name == "toggle" else 60),
              f"{name}: a few bytes on the wire, not {sizes}")

    # ---- the cell screen at the window's size: the weaving screen ----
    browser_support.webdriver.ActionChains(driver).send_keys("a").perform()
    check(page.until(lambda: page.canvas().get_attribute("data-kind") == "cells", 30),
          "the weaving screen on the cell screen")
    check(page.until(lambda: "NEXT" in page.buttons()), "the weaving screen's buttons: " +
          repr(page.buttons()))
    sizes = [(1400, 1000), (1280, 720), (1024, 768), (844, 390), (390, 844), (360, 640)]
    for w, h in sizes:
        driver.set_window_size(w, h)
        columns, rows, (left, top, width, height, inner_w, inner_h) = settled_screen(page)
        where = f"at {w} x {h} ({inner_w} x {inner_h} inside): {columns} x {rows} cells"
        check(page.canvas().get_attribute("data-window") == f"{columns}x{rows}",
              where + ", the size the page told: " + repr(page.canvas().get_attribute("data-window")))
        check(height / rows >= 12 - 1e-6, where + f", cells {height / rows:.1f} pixels high")
        if inner_w >= 80 * 8 + 24:
            check(left + width <= inner_w + 0.5, where + ", the screen within the window's width")
            # The margins, the files' column of 440 pixels and room for a scroll bar.
            expected = max(80, min(512, (inner_w - 24 - 440 - 16 - 16) // 8))
            check(abs(columns - expected) <= 2 or inner_w - 24 - 440 - 32 < 640,
                  where + f", as many columns as the window takes ({expected})")
        files = page.box("files")
        upload = page.box("upload")
        if (w, h) == (1280, 720) or w > 1280:
            check(upload[0] >= 0 and upload[1] >= 0 and upload[0] + upload[2] <= upload[4] and
                  upload[1] + upload[3] <= upload[5], where + ", the upload control in view: " +
                  repr(upload))
        check(files[2] > 0, where + ", the files listed")
        # What a weaver presses stays in the window, a phone's too, where the
        # screen is wider and scrolls sideways: the keys the program offers,
        # and each file's links and OPEN.
        outside = driver.execute_script(
            "return [...document.querySelectorAll('#keys button, #file-list a, "
            "#file-list button')].filter((b) => b.getBoundingClientRect().right > "
            "document.documentElement.clientWidth + 0.5).map((b) => b.textContent)")
        check(outside == [], where + ", buttons and links past the window's edge: " +
              repr(outside))
        shot(f"page-cells-{w}x{h}.png")
    # A laptop at 150 % (or the page zoomed so): two device pixels a dot, so
    # that the cells grow with the page, and as many as the room takes at
    # that size.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 1280, "height": 720, "deviceScaleFactor": 1.5, "mobile": False})
    columns, rows, (left, top, width, height, inner_w, inner_h) = settled_screen(page, "80x25")
    where = f"at 1280 x 720, 150 %: {columns} x {rows} cells {width:.0f} x {height:.0f}"
    check(abs(width / columns - 16 / 1.5) < 0.01 and abs(height / rows - 32 / 1.5) < 0.01,
          where + ", cells of two device pixels a dot")
    cell = 16 / 1.5
    beside = inner_w - 24 - 440 - 16 - 16  # where the files stand beside when 80 columns fit
    expected = int((beside if beside >= 80 * cell else inner_w - 24) // cell)
    check(abs(columns - expected) <= 2, where + f", as many columns as the room takes ({expected})")
    check(top + height <= inner_h + 0.5, where + ", the screen within the window's height")
    shot("page-cells-1280x720-at-150.png")
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.set_window_size(1400, 1000)
    page.until(lambda: page.canvas().get_attribute("data-columns") != "80")
    before = wire_count()
    browser_support.webdriver.ActionChains(driver).send_keys(" ").perform()
    page.until(lambda: wire_count() > before)
    time.sleep(0.3)
    print("bytes on the wire for a pick at the loom (cell screen, "
          f"{page.canvas().get_attribute('data-columns')} x "
          f"{page.canvas().get_attribute('data-rows')}):", wire_since(page, before), flush=True)

    # ---- the browser closed past the reconnect time, opened again ----
    close_browser()
    time.sleep(RECONNECT + 3)
    page = open_browser()
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu in a new session")
    check(folder_of(page) == folder, "the same folder")
    check(page.until(lambda: "rosepath.wif" in page.listed()), "the saved draft listed again")
    page.type_line("5")
    page.wait_for("WIF FILE TO OPEN")
    row_of(page, "rosepath.wif").find_element(By.CSS_SELECTOR, "button.open").click()
    opened = page.wait_for("THREAD 1 OF 8")
    check(opened != "" and "CANNOT OPEN" not in opened, "the saved draft opened by its OPEN")
    check(opened.split("\n")[6][5] == "\u2588", "with the tap's change in it")
    shot("page-reopened.png")

    # ---- a second tab: a session of its own in the same folder ----
    first = driver.current_window_handle
    first_session = driver.execute_script("return sessionStorage.getItem('volan-session')")
    driver.switch_to.new_window("tab")
    driver.get(url)
    second = browser_support.Page(driver)
    check(second.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the second tab's menu")
    check(driver.execute_script("return sessionStorage.getItem('volan-session')") != first_session,
          "the second tab's own session")
    check(second.until(lambda: "rosepath.wif" in second.listed()), "the folder's files in it")
    local2 = os.path.join(work, "second.wif")
    with open(local2, "w", newline="") as f:
        f.write(WIF)
    driver.find_element(By.ID, "upload").send_keys(local2)
    check(second.until(lambda: "second.wif" in second.listed()), "added in the second tab")
    driver.switch_to.window(first)
    check(page.until(lambda: "second.wif" in page.listed(), 20), "and listed in the first")

    # ---- kept while used lately; removed once unused past --keep ----
    close_browser()
    time.sleep(RECONNECT + 4)
    where = os.path.join(sessions, folder)
    os.utime(where, (time.time() - 12 * 3600, time.time() - 12 * 3600))
    page = open_browser()
    page.wait_for("ENTER YOUR SELECTED NUMBER")
    check(folder_of(page) == folder and os.path.isdir(where), "a folder used 12 hours ago kept")
    close_browser()
    time.sleep(RECONNECT + 4)
    os.utime(where, (time.time() - 49 * 3600, time.time() - 49 * 3600))
    page = open_browser()
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu after the folder went")
    newer = page.until(lambda: (page.storage("volan-folder") or folder) != folder and
                       page.storage("volan-folder"))
    check(not os.path.exists(where), "a folder unused for two days removed (--keep 1)")
    check(newer and re.fullmatch(r"[0-9a-f]{32}", newer) is not None and newer != folder,
          "a new folder for the browser: " + repr(newer))
    check(page.until(lambda: driver.find_element(By.ID, "no-files").is_displayed()),
          "no files in the new folder")
    shot("page-new-folder.png")

    # The browser forgets its folder: the next page has another.
    driver.find_element(By.ID, "forget").click()
    WebDriverWait(driver, 20).until(expected_conditions.alert_is_present()).accept()
    page.wait_for("ENTER YOUR SELECTED NUMBER")
    check(page.until(lambda: (page.storage("volan-folder") or newer) != newer),
          "the folder forgotten, another made")

    # A browser without a DecompressionStream gets the payloads as they are.
    driver.switch_to.new_window("tab")
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                           {"source": "delete window.DecompressionStream;"})
    driver.get(url)
    old = browser_support.Page(driver)
    check(driver.execute_script("return typeof DecompressionStream") == "undefined",
          "a page without a DecompressionStream")
    check(old.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu without a decompressor")
    old.type_line("1")
    check(old.wait_for("ITEM TO BE WOVEN?") != "", "and the keys' screens")
finally:
    if driver is not None:
        driver.quit()
    browser_support.stop(server, check)
    shutil.rmtree(work, ignore_errors=True)

check.report("page test")
