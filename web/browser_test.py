#!/usr/bin/env python3
"""volan-web in a real browser: headless chromium driven through chromedriver.

    browser_test.py BIN_FOLDER OUT_FOLDER

The menu drawn, a program chosen by typed keys and its first screen read back
from the page's text, the 40-column designer's first screen, a WIF uploaded
and opened in the drawdown program, the printer's PDF downloaded. Screenshots
of each go into OUT_FOLDER; the frame bytes per key and the time from a key
to its frame are printed.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

BIN, OUT = sys.argv[1], sys.argv[2]
WIF = ("[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
       "Source Program=browser test\r\n[CONTENTS]\r\nWEAVING=yes\r\nWARP=yes\r\nWEFT=yes\r\n"
       "THREADING=yes\r\nTIEUP=yes\r\nTREADLING=yes\r\nCOLOR PALETTE=yes\r\nCOLOR TABLE=yes\r\n"
       "[WEAVING]\r\nShafts=4\r\nTreadles=4\r\nRising Shed=yes\r\n"
       "[WARP]\r\nThreads=8\r\nColor=1\r\n[WEFT]\r\nThreads=8\r\nColor=2\r\n"
       "[COLOR PALETTE]\r\nEntries=2\r\nRange=0,255\r\n"
       "[COLOR TABLE]\r\n1=0,0,128\r\n2=255,255,0\r\n"
       "[THREADING]\r\n" + "".join(f"{i}={'12344321'[i - 1]}\r\n" for i in range(1, 9)) +
       "[TIEUP]\r\n1=1,2\r\n2=2,3\r\n3=3,4\r\n4=4,1\r\n"
       "[TREADLING]\r\n" + "".join(f"{i}={'12344321'[i - 1]}\r\n" for i in range(1, 9)))
PLACEMATS = ["PLACEMATS", "3/1/86", "ROSEPATH", "OWN", "30", "6", "10", "10", "2", "21", "3.5",
             "10", "24", "4", "1708", "24", "1500", "20", "18"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


work = tempfile.mkdtemp(prefix="volan-browser-")
server = subprocess.Popen([os.path.join(BIN, "volan-web"), "--port", "0", "--folder",
                           os.path.join(work, "sessions"), "--reconnect", "5"],
                          stdout=subprocess.PIPE, text=True)
driver = None
try:
    url = server.stdout.readline().strip()
    check(url.startswith("http://127.0.0.1:") and "/?key=" in url, "the address printed: " + url)

    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for a in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--window-size=1400,1100",
              "--user-data-dir=" + os.path.join(work, "profile")]:
        options.add_argument(a)
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.set_script_timeout(30)

    def screen_text():
        return driver.find_element(By.ID, "screen-text").get_attribute("textContent")

    def wait_for(text, seconds=30):
        until = time.time() + seconds
        while time.time() < until:
            shown = screen_text()
            if text in shown:
                return shown
            time.sleep(0.05)
        print("--- the screen, waiting for", repr(text), "---\n" + screen_text(), flush=True)
        return ""

    def canvas():
        return driver.find_element(By.ID, "screen")

    def type_line(line):
        canvas().send_keys(line + Keys.ENTER)

    def new_session():
        driver.get("about:blank")
        driver.get(url)
        driver.execute_script("sessionStorage.clear()")
        driver.get(url)

    def shot(name):
        driver.save_screenshot(os.path.join(OUT, name))

    # The menu, drawn.
    new_session()
    menu = wait_for("ENTER YOUR SELECTED NUMBER")
    check("WEAVING MENU" in menu and "~~~~~~~~~~~~" in menu, "the menu's title")
    check("12. EXIT TO MAIN MENU AND DOS" in menu, "the menu's last choice")
    check(canvas().get_attribute("data-columns") == "80", "the menu in 80 columns")
    shot("browser-menu.png")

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
            if "name=printer.txt" in a.get_attribute("href") and "as=pdf" in a.get_attribute("href"):
                pdf_link = a
        time.sleep(0.2)
    check(pdf_link is not None, "the printer's file offered as a PDF")
    if pdf_link is not None:
        pdf_link.click()
        pdf = os.path.join(downloads, "printer.txt.pdf")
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
    canvas().click()
    type_line("5")
    wait_for("WIF FILE TO OPEN")
    type_line("birdseye.wif")
    opened = wait_for("THREAD 1 OF 8")
    print("--- the drawdown program after opening birdseye.wif ---\n" + opened, flush=True)
    check(opened != "" and "CANNOT OPEN" not in opened, "the uploaded draft opened")
    shot("browser-drawdown.png")
finally:
    if driver is not None:
        driver.quit()
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(timeout=20)
    except subprocess.TimeoutExpired:
        server.kill()
        failures.append("the server did not end on SIGTERM")
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print(len(failures), "failed:", "; ".join(failures))
    sys.exit(1)
print("browser test passed")
