#!/usr/bin/env python3
"""volan-web's page when things go wrong on a weaver's day, in headless chromium.

    page_mishaps_test.py BIN_FOLDER OUT_FOLDER

A folder id the server does not have: a new folder, and why its list is
empty said until a file is in it. A draft whose name holds letters the
programs cannot type (a Norwegian weaver's) saved under a name they can,
and opened by its OPEN, pressed twice at once as a double click or two
taps are, the name typed once; an offered key (SAVE) pressed twice at
once is sent once. The connection lost a moment while the
weaver types in the editor: the keys typed meanwhile reach the session
once the page is back. Ctrl-S, reached for out of habit, says how the
editor saves rather than saving the page. A file in the folder that is no
draft the programs read: no broken picture beside it, nor a link to one;
an upload that never reached the server said so, in yellow, not the green
of a file taken. Keys typed after a page button was pressed reach the
screen. A session that ended on the program's own words (the analysis
finding more harnesses than it takes): those words stay readable beside
what the page says, and OPEN then says to start a new session first. The
server started again on its port, with a new key: the page says so, its
list kept. The page away longer than its session waits, a draft not saved:
said when it is back. Screenshots go into OUT_FOLDER.
"""
import os
import re
import shutil
import subprocess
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

check = browser_support.Checks()
work = tempfile.mkdtemp(prefix="volan-mishaps-")
# A closed page's session waits 5 seconds for it, not a minute.
server, url = browser_support.serve(BIN, os.path.join(work, "sessions"), "--reconnect", "5")
driver = None

# The page's socket, kept as the page sends on it, so that the test can
# break the connection as a network would.
KEEP_SOCKET = """
    const sendOn = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      window.pageSocket = this;
      return sendOn.call(this, data);
    };"""


def shot(name):
    driver.save_screenshot(os.path.join(OUT, name))


def status_rows(page):
    """The editor's status, floats and legend: the rows 4, 3 and 2 from the bottom."""
    return "\n".join(page.screen_text().split("\n")[-4:-1])


def upload(page, name, text, listed=None):
    local = os.path.join(work, name)
    with open(local, "w", newline="") as f:
        f.write(text)
    driver.find_element(By.ID, "upload").send_keys(local)
    return listed is False or page.until(lambda: (listed or name) in page.listed())


def row(name):
    return [r for r in driver.find_elements(By.CSS_SELECTOR, "#file-list tr")
            if r.get_attribute("data-name") == name][0]


def offered(label):
    return next(b for b in driver.find_elements(By.CSS_SELECTOR, "#offered button")
                if b.text == label)


def open_button(name):
    return row(name).find_element(By.CSS_SELECTOR, "button.open")


try:
    driver = browser_support.browser(os.path.join(work, "profile"))
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": KEEP_SOCKET})
    driver.get(url)
    page = browser_support.Page(driver)
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu")

    # A folder this server does not have (removed, or another server's): a
    # new one, and why the list is empty said until a file is in it.
    unknown = "0123456789abcdef" * 2
    driver.execute_script("localStorage.setItem('volan-folder', arguments[0])", unknown)
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    for script in [browser_support.KEEP_SENT, KEEP_SOCKET]:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    driver.get(url)
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "the menu in a new folder")
    second = driver.current_window_handle
    driver.switch_to.window(first)
    driver.close()
    driver.switch_to.window(second)
    check(page.until(lambda: page.storage("volan-folder") not in (None, unknown)),
          "a new folder's id kept")
    time.sleep(1)
    check(driver.find_element(By.ID, "status").text ==
          "THIS BROWSER'S FOLDER IS NOT ON THIS SERVER: A NEW ONE IS MADE FOR IT",
          "why the list is empty said: " + repr(driver.find_element(By.ID, "status").text))
    ROSE = "Bjorg's loper.wif"
    check(upload(page, "Bj\u00f8rg's l\u00f8per.wif", point_twill_wif("mishaps test"), ROSE),
          "a draft added, under a name the programs type: " + repr(page.listed()))
    check(driver.find_element(By.ID, "upload-status").text ==
          "Bj\u00f8rg's l\u00f8per.wif: SAVED AS Bjorg's loper.wif", "the name it is saved as said")
    check(driver.find_element(By.ID, "upload-status").value_of_css_property("color") ==
          "rgba(85, 255, 85, 1)", "in green, the file taken")
    check(page.until(lambda: driver.find_element(By.ID, "status").text == ""),
          "nothing said of the folder once a file is in it")

    # A page control pressed and its question put away: the keys typed next
    # go to the screen, not to the button left focused.
    driver.find_element(By.ID, "forget").click()
    driver.switch_to.alert.dismiss()
    browser_support.webdriver.ActionChains(driver).send_keys("5" + Keys.ENTER).perform()
    check(page.wait_for("WIF FILE TO OPEN") != "",
          "keys typed after a page button reach the screen")
    check(driver.switch_to.active_element.get_attribute("id") == "screen", "the screen focused")

    # ---- the connection lost while typing in the editor ----
    open_button(ROSE).click()
    check(page.wait_for("THREAD 1 OF 8") != "", "the draft opened by its OPEN")

    # OPEN pressed twice at once, a mouse's double click or two taps: the
    # name typed once, none of it reaching the editor's keys.
    for press in ["double click", "two taps"]:
        page.canvas().send_keys("o")
        check(page.wait_for("DRAFT FILE TO OPEN") != "", "the editor's O, for a " + press)
        page.sent()
        time.sleep(0.6)  # a weaver's time between one OPEN and the next
        if press == "double click":
            browser_support.webdriver.ActionChains(driver).double_click(
                open_button(ROSE)).perform()
        else:
            driver.execute_script("arguments[0].click(); arguments[0].click()", open_button(ROSE))
        check(page.until(lambda: "OPENED Bjorg's loper.wif" in page.screen_text()),
              "opened by a " + press)
        time.sleep(1.5)  # what a second name would do, done
        typed = page.sent()
        check(len(typed) == len(ROSE) + 1, f"a {press}: the name typed once, not {len(typed)} keys")
        check("THREAD 1 OF 8  PICK 1 OF 8" in status_rows(page) and
              "NOT SAVED" not in status_rows(page), f"a {press}: the draft as it was:\n" +
              status_rows(page))
    # An offered key pressed twice at once is one press: SAVE's S sent once,
    # not a second S typed into the name it asks for.
    for press, name in [("double click", "once.wif"), ("two taps", "twice.wif")]:
        page.sent()
        time.sleep(0.6)
        save = offered("SAVE")
        if press == "double click":
            browser_support.webdriver.ActionChains(driver).double_click(save).perform()
        else:
            driver.execute_script("arguments[0].click(); arguments[0].click()", save)
        check(page.wait_for("WIF FILE TO SAVE AS") != "", "SAVE asks a name, by a " + press)
        time.sleep(1)  # what a second press would send, sent
        typed = page.sent()
        check([k[:3] for k in typed] == [[75, 0, ord("S")]],
              f"a {press} on SAVE: its key sent once, not {typed}")
        page.type_line(name)
        check(page.wait_for("SAVED AS " + name) != "", f"a {press}: saved as the name typed")
    page.canvas().send_keys(Keys.ARROW_RIGHT)
    check(page.until(lambda: "THREAD 2 OF 8" in status_rows(page)), "a key before the loss")
    driver.execute_script("window.pageSocket.close()")
    check(page.until(lambda: "CANNOT BE REACHED" in driver.find_element(By.ID, "status").text),
          "the page says it lost the server")
    # Typed before the page is back: thread 3 threaded on harness 1.
    page.canvas().send_keys(Keys.ARROW_RIGHT, " ")
    check(page.until(lambda: driver.find_element(By.ID, "status").text == ""),
          "the page back")
    shown = page.until(lambda: "THREAD 3 OF 8" in status_rows(page) and status_rows(page))
    check(shown and "NOT SAVED" in shown,
          "the keys typed while the page was away taken, in the same session:\n" +
          status_rows(page))
    shot("mishaps-reconnected.png")

    # Ctrl-S, reaching for a save: told how the editor saves, nothing sent.
    page.sent()
    chain = browser_support.webdriver.ActionChains(driver)
    chain.key_down(Keys.CONTROL).send_keys("s").key_up(Keys.CONTROL).perform()
    check(page.until(lambda: driver.find_element(By.ID, "status").text) ==
          "CTRL-S SAVES NOTHING HERE: A PROGRAM SAVES WITH ITS OWN KEY (IN THE DRAFT EDITOR, S OR "
          "THE SAVE BUTTON).", "Ctrl-S says how to save: " +
          repr(driver.find_element(By.ID, "status").text))
    check(page.sent() == [], "Ctrl-S sends nothing to the editor")

    # ---- the page away longer than its session waits, the draft not saved ----
    driver.get("about:blank")
    time.sleep(9)  # past the 5 seconds its session waits
    driver.back()
    check(page.wait_for("ENTER YOUR SELECTED NUMBER") != "", "back, in a new session")
    check(page.until(lambda: driver.find_element(By.ID, "status").text) ==
          "THE SESSION THIS PAGE HAD ENDED WHILE THE PAGE WAS AWAY: A NEW ONE HAS BEGUN. WHAT WAS "
          "SAVED IS LISTED HERE; WHAT WAS NOT SAVED IN IT IS GONE.",
          "the session ended while away said: " + repr(driver.find_element(By.ID, "status").text))

    # ---- a file that is no draft the programs read ----
    check(upload(page, "notes.wif", "[WIF]\r\nthese are my notes, not a draft\r\n"),
          "a file that is no draft added")
    # An upload that never reaches the server is said so.
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*name=lost.wif*"]})
    upload(page, "lost.wif", point_twill_wif("mishaps test"), False)
    check(page.until(lambda: driver.find_element(By.ID, "upload-status").text) ==
          "lost.wif: NOT SENT: IT COULD NOT BE READ, OR THE SERVER COULD NOT BE REACHED",
          "an upload that went nowhere said: " +
          repr(driver.find_element(By.ID, "upload-status").text))
    check(driver.find_element(By.ID, "upload-status").value_of_css_property("color") ==
          "rgba(255, 255, 85, 1)", "in yellow, not the green of a file taken")
    driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
    cell = "#file-list tr[data-name='notes.wif'] td.cloth"
    check(page.until(lambda: driver.execute_script(
        "const c = document.querySelector(arguments[0]);"
        "return c.title === 'NO PICTURE OF THIS FILE' && !c.querySelector('img') &&"
        " !c.parentNode.querySelector('td.as a')", cell)),
        "no broken picture beside it, nor AS PNG: " + driver.execute_script(
            "return document.querySelector(arguments[0]).parentNode.outerHTML", cell))
    check(page.until(lambda: driver.execute_script(
        "const i = arguments[0].querySelector('img');"
        "return i && i.complete && i.naturalWidth > 0", row(ROSE))), "the draft's picture shown")

    # ---- a session ended on the program's own words ----
    page.type_line("3")
    check(page.wait_for("NUMBER OF ROWS") != "", "the analysis program")
    page.type_line("5")
    page.type_line("17")
    # Five rows whose seventeen columns are all different: one harness too many.
    for bit in range(5):
        page.type_line("".join("1" if (column >> bit) & 1 else "0" for column in range(17)))
    check(page.until(lambda: "ENDED" in page.notice(), 30), "the session ended")
    check("MORE THAN 16 HARNESSES REQUIRED" in page.screen_text(), "the program's words")
    screen = driver.find_element(By.ID, "screen").rect
    said = driver.find_element(By.ID, "notice").rect
    check(said["y"] >= screen["y"] + screen["height"] - 0.5,
          f"what the page says stands under the screen, not over it: {said} against {screen}")
    check(driver.find_element(By.ID, "again").is_displayed(), "a new session offered")
    shot("mishaps-ended.png")
    open_button(ROSE).click()
    check(page.until(lambda: driver.find_element(By.ID, "open-status").text) ==
          "THE SESSION HAS ENDED: START A NEW SESSION, THEN OPEN THE FILE WHERE A PROGRAM "
          "ASKS FOR ONE.", "OPEN in an ended session says what to do: " +
          repr(driver.find_element(By.ID, "open-status").text))

    # ---- the server started again on its port, with a new key ----
    listed = page.listed()
    browser_support.stop(server, check)
    port = re.search(r":(\d+)/", url).group(1)
    server = subprocess.Popen([os.path.join(BIN, "volan-web"), "--port", port, "--folder",
                               os.path.join(work, "sessions")], stdout=subprocess.PIPE, text=True)
    check(server.stdout.readline().startswith(f"http://127.0.0.1:{port}/"),
          "the server again on port " + port)
    check(page.until(lambda: "STARTED AGAIN" in page.notice(), 30),
          "the page says the server was started again: " + repr(page.notice()))
    check(page.notice() == "VOLAN-WEB HAS BEEN STARTED AGAIN, WITH A NEW ADDRESS: THIS PAGE NO "
          "LONGER REACHES IT. OPEN THE ADDRESS IT GAVE THIS TIME.\nTHE FILES LISTED HERE ARE "
          "STILL ON THE SERVER.", "in those words: " + repr(page.notice()))
    time.sleep(3.5)  # the list looked at again
    check(page.listed() == listed, "the files still listed: " + repr(page.listed()))
    shot("mishaps-started-again.png")
finally:
    if driver is not None:
        driver.quit()
    browser_support.stop(server, check)
    shutil.rmtree(work, ignore_errors=True)

check.report("page mishaps test")
