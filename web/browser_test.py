#!/usr/bin/env python3
"""volan-web in a real browser: headless chromium driven through chromedriver.

    browser_test.py BIN_FOLDER OUT_FOLDER

The menu drawn, a program chosen by typed keys and its first screen read back
from the page's text, the 40-column designer's first screen, a WIF uploaded
and opened in the drawdown program and edited there with the keys and the
mouse, the printer's PDF downloaded; the screen's size in the window; a
session ended, one refused for want of room, and a closed page's session
taken up by the next page. Screenshots of each go into OUT_FOLDER; the frame
bytes per key and the time from a key to its frame are printed.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_support  # noqa: E402
from point_twill import point_twill_wif  # noqa: E402

BIN, OUT = sys.argv[1], sys.argv[2]
WIF = point_twill_wif("browser test")
PLACEMATS = ["PLACEMATS", "3/1/86", "ROSEPATH", "OWN", "30", "6", "10", "10", "2", "21", "3.5",
             "10", "24", "4", "1708", "24", "1500", "20", "18"]

check = browser_support.Checks()
work = tempfile.mkdtemp(prefix="volan-browser-")
sessions = os.path.join(work, "sessions")
server, url = browser_support.serve(BIN, sessions, "--reconnect", "10")
# A second server that takes one session at a time.
narrow, narrow_url = browser_support.serve(BIN, sessions, "--reconnect", "10", "--sessions", "1")
driver = None
try:
    check(url.startswith("http://127.0.0.1:") and "/?key=" in url, "the address printed: " + url)

    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    driver = browser_support.browser(os.path.join(work, "profile"), downloads, (1400, 1100))
    page = browser_support.Page(driver)
    sent, screen_text, wait_for, wait_until = page.sent, page.screen_text, page.wait_for, page.until
    canvas, type_line, notice = page.canvas, page.type_line, page.notice

    def new_tab():
        driver.switch_to.new_window("tab")
        # What the page sends, kept for the checks below.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": browser_support.KEEP_SENT})
        return driver.current_window_handle

    def forget_closed_pages(address):
        # A page of the server's own that is not the screen, to reach its storage.
        driver.get(address.replace("/?", "/nothing?"))
        driver.execute_script("localStorage.clear()")

    def new_session(address=None):
        # A new tab, the old ones closed: a fresh page, not the one closed just now.
        old = driver.window_handles
        tab = new_tab()
        for handle in old:
            driver.switch_to.window(handle)
            driver.close()
        driver.switch_to.window(tab)
        forget_closed_pages(address or url)
        driver.get(address or url)

    def shot(name):
        driver.save_screenshot(os.path.join(OUT, name))

    # The menu, drawn.
    new_session()
    menu = wait_for("ENTER YOUR SELECTED NUMBER")
    check("WEAVING MENU" in menu and "~~~~~~~~~~~~" in menu, "the menu's title")
    check("12. EXIT TO MAIN MENU AND DOS" in menu, "the menu's last choice")
    check(canvas().get_attribute("data-columns") == "80", "the menu in 80 columns")
    shot("browser-menu.png")

    # The screen as large as the window takes at whole device pixels a dot,
    # all of it in the window; shrunk to fit a window too small for that.
    def screen_box():
        return driver.execute_script("""
            const b = document.getElementById('screen').getBoundingClientRect();
            return [b.left, b.top, b.width, b.height, innerWidth, innerHeight,
                    devicePixelRatio, getComputedStyle(document.getElementById('screen'))
                        .imageRendering];""")

    for size in [(1400, 1100), (1920, 1200), (1280, 720), (1000, 800), (560, 480), (390, 844)]:
        driver.set_window_size(*size)
        time.sleep(0.5)
        left, top, width, height, inner_width, inner_height, ratio, rendering = screen_box()
        where = f"the screen in a window of {size[0]} x {size[1]}: {width} x {height} at {left}"
        check(abs(width * 400 - height * 640) < 1, where + ", 640 by 400 in proportion")
        if size[0] >= 1280:
            up = driver.execute_script(
                "const b = document.getElementById('upload').getBoundingClientRect();"
                "return [b.left, b.top, b.right, b.bottom];")
            check(up[0] >= 0 and up[1] >= 0 and up[2] <= inner_width and up[3] <= inner_height,
                  where + ", the upload control in view: " + repr(up))
        # Never a cell less than 12 pixels high: a window too narrow scrolls sideways.
        check(height >= 12 * 25 - 1e-6, where + ", cells at least 12 pixels high")
        if inner_width - 24 < 480 or inner_height - top - 28 < 300:
            check(width == 480 and driver.execute_script(
                "const d = document.documentElement;"
                "return d.scrollWidth > innerWidth || d.scrollHeight > innerHeight"),
                where + ", the page scrolled to it")
            shot(f"browser-fit-{size[0]}x{size[1]}.png")
            continue
        check(left >= 0 and top >= 0 and left + width <= inner_width and
              top + height <= inner_height, where + ", all of it in the window " +
              repr([left, top, width, height, inner_width, inner_height]))
        dots = width * ratio / 640
        if width * ratio >= 640:
            check(abs(dots - round(dots)) < 1e-6 and rendering == "pixelated",
                  where + ", a whole number of pixels a dot")
            check(abs(left * ratio - round(left * ratio)) < 1e-6, where + ", on a whole pixel")
            # No whole number larger would fit.
            check((round(dots) + 1) * 400 / ratio > inner_height - top - 40 or
                  (round(dots) + 1) * 640 / ratio > inner_width, where + ", as large as fits")
        else:
            check(rendering == "auto" and width >= inner_width * 0.8 - 40,
                  where + ", shrunk smoothly to fit")
        shot(f"browser-fit-{size[0]}x{size[1]}.png")
    driver.set_window_size(1400, 1100)
    time.sleep(0.3)

    # Keys and frames: one character typed at a time into the menu's question.
    driver.execute_script("volanStats.bytes = []; volanStats.latencies = [];")
    for ch in "1234567890":
        canvas().send_keys(ch)
        time.sleep(0.1)
    for _ in range(10):
        canvas().send_keys(Keys.BACKSPACE)
        time.sleep(0.1)
    keys = 20
    # A loaded machine may take longer than the pauses to send the last frames.
    until = time.time() + 30
    while time.time() < until and driver.execute_script("return volanStats.bytes.length") < keys:
        time.sleep(0.05)
    stats = driver.execute_script("return volanStats")
    print(f"frames for {keys} keys: {len(stats['bytes'])}, bytes per frame: "
          f"{sorted(set(stats['bytes']))}, key to frame ms: "
          f"min {min(stats['latencies']):.1f} median "
          f"{sorted(stats['latencies'])[len(stats['latencies']) // 2]:.1f} "
          f"max {max(stats['latencies']):.1f}", flush=True)
    check(len(stats["bytes"]) == keys, "a frame for each key typed")

    # A program chosen by typed keys: the estimating worksheet, then printed.
    type_line("2")
    first = wait_for("?")
    print("--- the first screen of choice 2 ---\n" + first, flush=True)
    shot("browser-yarncalc.png")
    for line in PLACEMATS + ["Y", "900", "24", "0"]:
        type_line(line)
        time.sleep(0.05)
    back = wait_for("ENTER YOUR SELECTED NUMBER")
    check(back != "", "back at the menu after the worksheet")

    # The printer's file, downloaded as a PDF from the page's list.
    until = time.time() + 20
    pdf_link = None
    while time.time() < until and pdf_link is None:
        for a in driver.find_elements(By.CSS_SELECTOR, "#file-list a"):
            # The session's own printer file: printer-YYYYMMDD-HHMMSS.txt.
            if "name=printer-" in a.get_attribute("href") and "as=pdf" in a.get_attribute("href"):
                pdf_link = a
        time.sleep(0.2)
    check(pdf_link is not None, "the printer's file offered as a PDF")
    if pdf_link is not None:
        pdf_link.click()
        check(wait_until(lambda: driver.switch_to.active_element.get_attribute("id") == "screen"),
              "the keys back on the screen once a file is downloaded")
        printed = pdf_link.get_attribute("href").split("name=")[1].split("&")[0]
        pdf = os.path.join(downloads, printed + ".pdf")
        until = time.time() + 30
        while time.time() < until and not os.path.exists(pdf):
            time.sleep(0.2)
        check(os.path.exists(pdf), "the PDF downloaded")
        if os.path.exists(pdf):
            with open(pdf, "rb") as f:
                check(f.read(5) == b"%PDF-", "a PDF")
            text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
            check("PLACEMATS" in text, "the worksheet in the PDF")

    # The designer's first screen, 40 columns.
    new_session()
    wait_for("ENTER YOUR SELECTED NUMBER")
    type_line("6")
    designer = wait_for("Enter one repeat")
    check("This program helps you design weft-face" in designer, "the designer's introduction")
    check(canvas().get_attribute("data-columns") == "40", "the designer in 40 columns")
    shot("browser-designer.png")

    # A WIF from the weaver's computer, uploaded and opened in the drawdown program.
    new_session()
    wait_for("ENTER YOUR SELECTED NUMBER")
    local = os.path.join(work, "birdseye.wif")
    with open(local, "w", newline="") as f:
        f.write(WIF)
    driver.find_element(By.ID, "upload").send_keys(local)
    until = time.time() + 20
    while time.time() < until and "birdseye.wif" not in driver.find_element(
            By.ID, "file-list").get_attribute("textContent"):
        time.sleep(0.2)
    check("birdseye.wif" in driver.find_element(By.ID, "file-list").get_attribute("textContent"),
          "the upload listed")
    # A file dropped on the page is taken as one chosen.
    driver.execute_script("""
        const files = new DataTransfer();
        files.items.add(new File([arguments[0]], "dropped.wif"));
        document.getElementById("screen").dispatchEvent(new DragEvent("drop",
            {dataTransfer: files, bubbles: true, cancelable: true}));""", WIF)
    check(wait_until(lambda: "dropped.wif" in driver.find_element(
        By.ID, "file-list").get_attribute("textContent")), "the dropped file listed")
    # The same name again: replaced only when the weaver says so.
    for answer in ["dismiss", "accept"]:
        driver.find_element(By.ID, "upload").send_keys(local)
        alert = WebDriverWait(driver, 20).until(expected_conditions.alert_is_present())
        check("BIRDSEYE.WIF IS IN YOUR FOLDER ALREADY. REPLACE IT?" in alert.text.upper(),
              "asked before replacing: " + alert.text)
        getattr(alert, answer)()
        said = "A FILE OF THAT NAME IS THERE" if answer == "dismiss" else "SAVED"
        check(wait_until(lambda: driver.find_element(By.ID, "upload-status").text ==
                         "birdseye.wif: " + said), "the upload again, " + answer + "ed: " + said + ", not " + driver.find_element(By.ID, "upload-status").text)
    canvas().click()
    type_line("5")
    wait_for("WIF FILE TO OPEN")
    # A name pasted is typed, its line break a Return: a name not there first.
    sent()
    driver.execute_script("""
        const text = new DataTransfer();
        text.setData("text/plain", "na\u00efve\\u2603.wif\\r\\n");
        arguments[0].dispatchEvent(new ClipboardEvent("paste",
            {clipboardData: text, bubbles: true, cancelable: true}));""", canvas())
    check(wait_for("CANNOT OPEN na\u00efve.wif: NO SUCH FILE OR DIRECTORY") != "",
          "the pasted name typed")
    check(sent() == [[75, 0, c, 0, 0, 0, 0, 0, 0] for c in [110, 97, 139, 118, 101, 46, 119, 105, 102]] +
          [[75, 2, 0, 0, 0, 0, 0, 0, 0]], "the paste sent as typed keys, the snowman left out")
    type_line("birdseye.wif")
    opened = wait_for("THREAD 1 OF 8")
    print("--- the drawdown program after opening birdseye.wif ---\n" + opened, flush=True)
    check(opened != "" and "CANNOT OPEN" not in opened, "the uploaded draft opened")
    shot("browser-drawdown.png")

    # Edited with the keys, each sent as the terminal's decoder gives it, and
    # none taken by the browser (focus, help, the page scrolled, history).
    def rows(first, last):
        return "\n".join(screen_text().split("\n")[first - 1:last])

    def press(*keys):
        chain = ActionChains(driver)
        for k in keys:
            if k == "SHIFT-TAB":
                chain.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
            else:
                chain.send_keys(k)
        chain.perform()

    def until_rows(first, last, text, seconds=10):
        until = time.time() + seconds
        while time.time() < until and text not in rows(first, last):
            time.sleep(0.05)
        return rows(first, last)

    # The editor takes the window's rows: its status, floats and legend are
    # the rows 4, 3 and 2 from the bottom.
    def grid():
        return int(canvas().get_attribute("data-columns")), int(canvas().get_attribute("data-rows"))

    def until_status(text, seconds=10):
        status = grid()[1] - 3
        return until_rows(status, status + 2, text, seconds)

    sent()
    editing = [  # keys, what they send, what rows 22 to 24 then show
        ([Keys.ARROW_RIGHT], [[75, 13, 0, 0, 0, 0, 0, 0, 0]], "THREAD 2 OF 8"),
        ([Keys.ARROW_UP], [[75, 10, 0, 0, 0, 0, 0, 0, 0]], "HARNESS 2 OF 4"),
        ([" "], [[75, 0, 32, 0, 0, 0, 0, 0, 0]], "NOT SAVED"),
        (["u"], [[75, 0, 117, 0, 0, 0, 0, 0, 0]], "THREADING     COLOUR VIEW                     "
                                             "                  H OR F1: KEYS"),
        (["R"], [[75, 0, 82, 0, 0, 0, 0, 0, 0]], "NOT SAVED"),
        ([Keys.TAB], [[75, 8, 0, 0, 0, 0, 0, 0, 0]], "TIE-UP"),
        (["SHIFT-TAB"], [[75, 9, 0, 0, 0, 0, 0, 0, 0]], "THREADING"),
        (["SHIFT-TAB"], [[75, 9, 0, 0, 0, 0, 0, 0, 0]], "WEFT COLOURS"),
        ([Keys.TAB], [[75, 8, 0, 0, 0, 0, 0, 0, 0]], "THREADING"),
        ([Keys.END], [[75, 15, 0, 0, 0, 0, 0, 0, 0]], "THREAD 8 OF 8"),
        ([Keys.HOME], [[75, 14, 0, 0, 0, 0, 0, 0, 0]], "THREAD 1 OF 8"),
        ([Keys.TAB, Keys.TAB, Keys.PAGE_DOWN], [[75, 8, 0, 0, 0, 0, 0, 0, 0]] * 2 +
         [[75, 6, 0, 0, 0, 0, 0, 0, 0]], "PICK 8 OF 8"),
        ([Keys.PAGE_UP], [[75, 5, 0, 0, 0, 0, 0, 0, 0]], "PICK 1 OF 8"),
        (["v"], [[75, 0, 118, 0, 0, 0, 0, 0, 0]], "STRUCTURE VIEW"),
        ([Keys.ESCAPE, Keys.BACKSPACE], [[75, 7, 0, 0, 0, 0, 0, 0, 0], [75, 1, 0, 0, 0, 0, 0, 0, 0]],
         "STRUCTURE VIEW"),
        (["x"], [[75, 0, 120, 0, 0, 0, 0, 0, 0]], "PICK 1 OF 7"),
        (["i"], [[75, 0, 105, 0, 0, 0, 0, 0, 0]], "PICK 1 OF 8"),
        (["M", Keys.ARROW_DOWN], [[75, 0, 77, 0, 0, 0, 0, 0, 0], [75, 11, 0, 0, 0, 0, 0, 0, 0]],
         "MARK: PICK 1"),
        # Turned: the cursor's pick 2 its thread 2, the mark's pick 1 thread 1,
        # and pick 2, from the thread unthreaded, weaves no shed: a weft float
        # across all eight threads, until treadled as drawn in again.
        (["w"], [[75, 0, 119, 0, 0, 0, 0, 0, 0]], "THREAD 2 OF 8  PICK 1 OF 8  HARNESS 1 OF 4  "
                                                   "TREADLE 2 OF 4\nLONGEST FLOAT: FACE WARP 4, "
                                                   "WEFT 8; BACK WARP 5, WEFT 4 (LIMIT 7)"
                                             "\nTHREADING     STRUCTURE VIEW  MARK: THREAD 1"),
        (["t"], [[75, 0, 116, 0, 0, 0, 0, 0, 0]], "WEFT 4 (LIMIT 7)"),
        ([Keys.F1], [[75, 18, 0, 1, 0, 0, 0, 0, 0]], "PRESS ANY KEY FOR THE COLOURS"),
        ([Keys.ENTER], [[75, 2, 0, 0, 0, 0, 0, 0, 0]], "PRESS ANY KEY TO GO BACK TO THE DRAFT"),
        ([Keys.ENTER], [[75, 2, 0, 0, 0, 0, 0, 0, 0]], "H OR F1: KEYS"),
    ]
    for keys, wire, shown in editing:
        before = driver.execute_script("return [scrollY, document.activeElement.id, history.length]")
        press(*keys)
        now = until_status(shown)
        what = "keys " + repr(keys)
        check(shown in now, what + " show " + repr(shown) + ", not:\n" + now)
        check(sent() == wire, what + " sent as the terminal decodes them")
        check(driver.execute_script(
            "return [scrollY, document.activeElement.id, history.length]") == before,
            what + " left the page where it was")
    shot("browser-drawdown-edited.png")

    # A press on a threading cell toggles it: thread 3 (column 6, after the
    # harness numbers and the frame) onto harness 1, the threading's bottom
    # row (row 7 with four harnesses, under the ruler, the warp colours and
    # the frame).
    box = driver.execute_script(
        "const b = document.getElementById('screen').getBoundingClientRect();"
        "return [b.width, b.height]")
    before = rows(4, 7)
    columns, lines = grid()
    ActionChains(driver).move_to_element_with_offset(
        canvas(), int(-box[0] / 2 + 5.5 * box[0] / columns),
        int(-box[1] / 2 + 6.5 * box[1] / lines)).click().perform()
    after = until_status("THREAD 3 OF 8")
    check(sent() == [[75, 19, 0, 0, 1, 0, 7, 0, 6]], "the press sent on row 7, column 6")
    check("THREAD 3 OF 8  PICK 1 OF 8  HARNESS 1 OF 4" in after, "the press moved the cursor")
    check(rows(4, 7) != before and rows(7, 7)[5] == "\u2588", "the press threaded thread 3 on 1")
    # The wheel: a notch a turn; a touchpad's small movements add up to turns.
    for delta in [100] + [10] * 10:
        driver.execute_script(
            "arguments[0].dispatchEvent(new WheelEvent('wheel', {deltaY: arguments[1], "
            "clientX: arguments[0].getBoundingClientRect().left + 20, "
            "clientY: arguments[0].getBoundingClientRect().top + 300, bubbles: true, "
            "cancelable: true}))", canvas(), delta)
    turns = sent()
    check(len(turns) == 4 and all(t[:5] == [75, 19, 0, 0, 5] for t in turns),
          "the wheel's turns: " + repr(turns))

    # A closed page's session is taken up by the next page opened: the
    # drawdown program still there, its draft still open.
    left = driver.execute_script("return sessionStorage.getItem('volan-session')")
    next_tab = new_tab()
    for handle in driver.window_handles:
        if handle != next_tab:
            driver.switch_to.window(handle)
            driver.close()
    driver.switch_to.window(next_tab)
    driver.get(url)
    back = wait_for("H OR F1: KEYS")
    check("THREAD 3 OF 8" in back, "the closed page's session back in the next page")
    check(driver.execute_script("return sessionStorage.getItem('volan-session')") == left,
          "the same session")
    # A page opened beside it has a session of its own.
    new_tab()
    driver.get(url)
    check(wait_for("ENTER YOUR SELECTED NUMBER") != "", "a second page, a new session")
    check(driver.execute_script("return sessionStorage.getItem('volan-session')") != left,
          "another session")
    driver.close()
    driver.switch_to.window(next_tab)

    # The session ended: said over the screen, and a new one a press away.
    press("q")
    wait_for("SAVE CHANGES (Y/N)?")
    type_line("N")
    wait_for("ENTER ANY OTHER NUMERAL")
    type_line("2")
    wait_for("ENTER YOUR SELECTED NUMBER")
    type_line("12")
    said = wait_until(notice)
    check("THE SESSION HAS ENDED" in said, "the end said: " + repr(said))
    shot("browser-ended.png")
    check(driver.find_element(By.ID, "again").is_displayed(), "a button for a new session")
    check(driver.switch_to.active_element.get_attribute("id") == "again", "the button focused")
    check("birdseye.wif" in driver.find_element(By.ID, "file-list").get_attribute("textContent"),
          "the ended session's files still listed")
    driver.find_element(By.ID, "again").click()
    check(wait_for("ENTER YOUR SELECTED NUMBER") != "" and notice() == "",
          "a new session started from the button")

    # No room for another session: said, and tried again until there is.
    new_session(narrow_url)
    check(wait_for("ENTER YOUR SELECTED NUMBER") != "", "the narrow server's one session")
    first_tab = driver.current_window_handle
    refused_tab = new_tab()
    driver.get(narrow_url)
    said = wait_until(notice)
    check("ALL 1 SESSIONS THIS SERVER TAKES ARE IN USE" in said and "TRIES AGAIN" in said,
          "the refusal said: " + repr(said))
    shot("browser-refused.png")
    driver.switch_to.window(first_tab)
    type_line("12")
    wait_until(notice)
    driver.switch_to.window(refused_tab)
    check(wait_for("ENTER YOUR SELECTED NUMBER", 30) != "" and notice() == "",
          "the refused page's session once there is room")
finally:
    if driver is not None:
        driver.quit()
    for s in (server, narrow):
        browser_support.stop(s, check)
    shutil.rmtree(work, ignore_errors=True)

check.report("browser test")
