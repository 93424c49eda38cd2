#!/usr/bin/env python3
"""volan-web's page at the server's limits, in headless chromium.

    page_limits_test.py BIN_FOLDER OUT_FOLDER

A weaver's folder nearly at its --folder-limit: the editor's save into it
is refused on the screen in the editor's words, nothing is listed for it,
and once the weaver has removed a file with its REMOVE (asked first) the
same save is taken. A second browser, on a
server holding all the folders --folders lets it: the page says why, and
that it tries again. An upload while a program saves into the folder is
sent again by the page until the folder is free; a refusal is not.
Screenshots go into OUT_FOLDER.
"""
import fcntl
import os
import shutil
import sys
import tempfile
import time

from selenium.common.exceptions import NoAlertPresentException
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


def upload(driver, page, name, text, listed=True):
    local = os.path.join(work, name)
    with open(local, "w", newline="") as f:
        f.write(text)
    driver.find_element(By.ID, "upload").send_keys(local)
    return page.until(lambda: name in page.listed()) if listed else True


# Every upload the page sends, with the status it was answered.
KEEP_UPLOADS = """
    window.uploads = [];
    const fetched = window.fetch;
    window.fetch = (url, how) => {
      const sent = fetched(url, how);
      if (how && how.method === "POST")
        sent.then((r) => window.uploads.push([new URLSearchParams(url.split("?")[1]).get("name"),
                                              r.status]));
      return sent;
    };"""


def uploads(driver, name):
    """The statuses the uploads of `name` were answered, in order."""
    return [s for n, s in driver.execute_script("return window.uploads") if n == name]


def remove_button(driver, name):
    return driver.find_element(By.CSS_SELECTOR, f'#file-list tr[data-name="{name}"] button.remove')


def alert_shown(driver):
    try:
        alert = driver.switch_to.alert
        alert.text
        return alert
    except NoAlertPresentException:
        return None


def upload_status(driver):
    return driver.find_element(By.ID, "upload-status").text


class FolderLocked:
    """The folder's lock held as a program holds it while it saves."""

    def __init__(self, folder):
        self.fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(self.fd, fcntl.LOCK_EX)

    def release(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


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

    # The weaver frees her folder from the page: REMOVE asks by the file's
    # name, and a no keeps the file.
    for answer in ["dismiss", "accept"]:
        remove_button(driver, "filler.wif").click()
        alert = page.until(lambda: alert_shown(driver))
        check(alert and alert.text == "REMOVE filler.wif FROM YOUR FOLDER? IT CANNOT BE BROUGHT "
              "BACK.", "REMOVE asks first: " + repr(alert and alert.text))
        if alert:
            getattr(alert, answer)()
        if answer == "dismiss":
            time.sleep(1)
            check(os.path.exists(os.path.join(folder, "filler.wif")) and
                  "filler.wif" in page.listed(), "a no keeps the file")
    check(page.until(lambda: "filler.wif" not in page.listed()), "the file gone from the list")
    check(not os.path.exists(os.path.join(folder, "filler.wif")), "and from the folder")
    check(upload_status(driver) == "REMOVED filler.wif", "said: " + repr(upload_status(driver)))
    driver.save_screenshot(os.path.join(OUT, "limits-removed.png"))
    page.canvas().send_keys("s")
    check(page.wait_for("WIF FILE TO SAVE AS") != "", "S asks again")
    page.type_line("copy.wif")
    check(page.wait_for("SAVED AS copy.wif") != "", "with room, the same save taken")
    check(page.until(lambda: "copy.wif" in page.listed()), "and listed")

    # ---- an upload while a program saves into the folder ----
    driver.execute_script(KEEP_UPLOADS)
    before = upload_status(driver)
    held = FolderLocked(folder)
    try:
        upload(driver, page, "later.wif", "x" * 100, listed=False)
        # Released once the page has been told twice to try again.
        check(page.until(lambda: uploads(driver, "later.wif")[:2] == [503, 503], 10),
              "the upload asked again: " + repr(uploads(driver, "later.wif")))
        check(upload_status(driver) == before, "nothing said while it is asked again")
    finally:
        held.release()
    check(page.until(lambda: "later.wif" in page.listed()), "taken once the folder is free")
    check(upload_status(driver) == "later.wif: SAVED", "and said: " + repr(upload_status(driver)))
    check(uploads(driver, "later.wif")[-1] == 201, "the last try saved it")

    held = FolderLocked(folder)
    try:
        upload(driver, page, "busy.wif", "x" * 100, listed=False)
        said = page.until(lambda: upload_status(driver).startswith("busy.wif") and
                          upload_status(driver), 30)
        check(said == "busy.wif: A PROGRAM IS SAVING INTO THE FOLDER: TRY AGAIN",
              "a folder held throughout: the words shown at last: " + repr(said))
        driver.save_screenshot(os.path.join(OUT, "limits-upload-busy.png"))
        check(uploads(driver, "busy.wif") == [503] * 5, "sent five times: " +
              repr(uploads(driver, "busy.wif")))
    finally:
        held.release()
    check(not os.path.exists(os.path.join(folder, "busy.wif")), "nothing written")

    # Refusals are the folder's last word: sent once.
    upload(driver, page, "notes.txt", "a note", listed=False)
    said = page.until(lambda: upload_status(driver).startswith("notes.txt") and
                      upload_status(driver), 10)
    check(said == "notes.txt: ONLY DRAFTS (.WIF, .DTX, .WPO) AND SAVED DESIGNS ARE TAKEN",
          "a file not taken: " + repr(said))
    big = "x" * 20000
    upload(driver, page, "big.wif", big, listed=False)
    said = page.until(lambda: upload_status(driver).startswith("big.wif") and
                      upload_status(driver), 10)
    check(said == "big.wif: THE FOLDER HOLDS AT MOST 10 KB: THIS FILE WOULD PASS IT",
          "a file past the limit: " + repr(said))
    check(uploads(driver, "notes.txt") == [415] and uploads(driver, "big.wif") == [507],
          "each refusal sent once: " + repr(driver.execute_script("return window.uploads")))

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
