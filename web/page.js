// The page of volan-web: the screen of the session's program drawn on a
// canvas in the console font's glyphs, either the colour text memory (80 or
// 40 columns, blinking, the sixteen colours) or the cell screen (as many
// cells as the window takes, each in 24-bit colour), as the server's
// updates make it; keys, mouse presses, taps and the window's size in cells
// sent as the channel's messages; the keys a program offers as buttons;
// this browser's folder of files listed, opened, downloaded and uploaded.
// The text screen is as large as the window takes at a whole number of
// device pixels a dot, so that every cell stays crisp; the files go beside
// the screen where there is room, else below.
"use strict";
(() => {
  const key = new URLSearchParams(location.search).get("key") || "";
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const screenText = document.getElementById("screen-text");
  const statusLine = document.getElementById("status");
  const fileList = document.getElementById("file-list");
  const upload = document.getElementById("upload");
  const uploadStatus = document.getElementById("upload-status");
  const openStatus = document.getElementById("open-status");
  const main = document.querySelector("main");
  const keysRow = document.getElementById("keys");
  const offered = document.getElementById("offered");
  const notice = document.getElementById("notice");
  const noticeText = document.getElementById("notice-text");
  const again = document.getElementById("again");
  const yes = document.getElementById("yes");
  const no = document.getElementById("no");
  const noFiles = document.getElementById("no-files");
  const typing = document.getElementById("typing");
  const longestUpload = 4 << 20;
  const textRows = 25;
  const leastCells = [80, 25], mostCells = [512, 256];
  // A cell at least this tall, scrolling the page sideways where the window
  // is too narrow for it: 12 pixels of a 16-dot glyph.
  const leastScale = 0.75;
  let font = null;
  let toCp437 = new Map();
  let palette = [];
  // {kind: 0 text | 1 cells, columns, rows, blinking, cursorShown, typing,
  //  row, column, data}
  let screen = null;
  // A closed page's session waits a while for a page to come back: the page
  // closed leaves its id here, and the next page opened takes it up (a page
  // reloaded keeps its own, in sessionStorage).
  const leftKey = "volan-left-session";
  // This browser's folder on the server, which every page it opens works in.
  const folderKey = "volan-folder";
  function leftSession(own, take) {
    try {
      const left = JSON.parse(localStorage.getItem(leftKey) || "null");
      if (!left || typeof left.session !== "string") return "";
      if (!(left.until > Date.now()) || left.session === own || take) localStorage.removeItem(leftKey);
      return left.until > Date.now() ? left.session : "";
    } catch (e) {
      return "";
    }
  }
  function storedFolder() {
    try {
      return localStorage.getItem(folderKey) || "";
    } catch (e) {
      return "";
    }
  }
  const ownSession = sessionStorage.getItem("volan-session") || "";
  let session = ownSession;
  if (ownSession) leftSession(ownSession, false);
  else session = leftSession("", true);
  let reconnectSeconds = 60;
  let socket = null;
  let ended = false;
  let refusedAt = 0;
  let shownText = null;
  // For whoever measures the page: each update's bytes as taken apart and
  // on the wire, and the time from the key before it to its arrival.
  const stats = window.volanStats = {frames: 0, bytes: [], wire: [], latencies: [], keyAt: 0,
                                     bells: 0};

  const query = (more) => "key=" + encodeURIComponent(key) + "&session=" +
      encodeURIComponent(session) + (more || "");

  // ---- the screen ----
  let image = context.createImageData(640, 400);
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16));
  const two = (b, i) => b[i] << 8 | b[i + 1];

  function canvasSize() {
    if (!screen || screen.kind === 0) return [640, 400];
    return [screen.columns * 8, screen.rows * font.height];
  }

  function ensureCanvas() {
    const [w, h] = canvasSize();
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = context.createImageData(w, h);
      fit();
    }
  }

  // One glyph into the image: `width` pixels wide (8, or 16 for 40 columns).
  function glyph(x0, y0, width, ch, f, b, cursor) {
    const data = image.data, rows = font.glyphs[ch], height = font.height;
    const scale = width / 8, stride = image.width;
    for (let y = 0; y < height; ++y) {
      let bits = rows[y];
      if (cursor && y >= height - 2) bits = 0xff;
      let p = 4 * ((y0 + y) * stride + x0);
      for (let x = 0; x < width; ++x, p += 4) {
        const colour = bits & (0x80 >> Math.floor(x / scale)) ? f : b;
        data[p] = colour[0];
        data[p + 1] = colour[1];
        data[p + 2] = colour[2];
        data[p + 3] = 255;
      }
    }
  }

  // The colour text memory, whole: it blinks.
  function drawText(charactersOn, cursorOn) {
    const width = screen.columns, cellWidth = 640 / width, height = font.height;
    for (let r = 0; r < textRows; ++r) {
      for (let c = 0; c < width; ++c) {
        const at = 2 * (r * width + c);
        const ch = screen.data[at], attribute = screen.data[at + 1];
        let fg = attribute & 15;
        let bg = attribute >> 4;
        if (screen.blinking) {
          bg &= 7;
          if ((attribute & 0x80) && !charactersOn) fg = bg;
        }
        const cursor = screen.cursorShown && cursorOn && r === screen.row && c === screen.column;
        glyph(c * cellWidth, r * height, cellWidth, ch, palette[fg], palette[bg], cursor);
      }
    }
    context.putImageData(image, 0, 0);
  }

  // Cells of the cell screen: row r, columns c to c + count - 1.
  function drawCells(r, c, count, cursorOn) {
    const d = screen.data;
    for (let i = c; i < c + count; ++i) {
      const at = 7 * (r * screen.columns + i);
      const cursor = cursorOn && screen.cursorShown && r === screen.row && i === screen.column;
      glyph(i * 8, r * font.height, 8, d[at], [d[at + 1], d[at + 2], d[at + 3]],
            [d[at + 4], d[at + 5], d[at + 6]], cursor);
    }
  }

  let cursorDrawn = null;  // [row, column, on] of the cell screen's cursor as drawn
  function putCells(r, c, count) {
    context.putImageData(image, 0, 0, c * 8, r * font.height, count * 8, font.height);
  }

  function draw(runs) {
    if (!screen || !font) return;
    const now = performance.now();
    // The display's blink: characters about twice a second, the cursor twice as fast.
    const charactersOn = Math.floor(now / 267) % 2 === 0;
    const cursorOn = Math.floor(now / 133) % 2 === 0;
    ensureCanvas();
    if (screen.kind === 0) return drawText(charactersOn, cursorOn);
    // The cell screen: only the runs that changed, and the cursor's cell.
    if (runs === "all") {
      for (let r = 0; r < screen.rows; ++r) drawCells(r, 0, screen.columns, cursorOn);
      context.putImageData(image, 0, 0);
    } else if (runs) {
      for (const [r, c, n] of runs) {
        drawCells(r, c, n, cursorOn);
        putCells(r, c, n);
      }
    }
    const want = [screen.row, screen.column, cursorOn && screen.cursorShown];
    if (!cursorDrawn || cursorDrawn.join() !== want.join()) {
      if (cursorDrawn && cursorDrawn[0] < screen.rows && cursorDrawn[1] < screen.columns) {
        drawCells(cursorDrawn[0], cursorDrawn[1], 1, false);
        putCells(cursorDrawn[0], cursorDrawn[1], 1);
      }
      drawCells(want[0], want[1], 1, cursorOn);
      putCells(want[0], want[1], 1);
      cursorDrawn = want;
    }
  }

  function showText() {
    const lines = [];
    const step = screen.kind === 0 ? 2 : 7;
    for (let r = 0; r < screen.rows; ++r) {
      let line = "";
      for (let c = 0; c < screen.columns; ++c) {
        const ch = screen.data[step * (r * screen.columns + c)];
        line += ch === 0 ? " " : String.fromCodePoint(font.unicode[ch]);
      }
      lines.push(line.replace(/\s+$/, ""));
    }
    const text = lines.join("\n");
    if (text !== shownText) {
      screenText.textContent = text;
      shownText = text;
    }
  }

  // The bell: a short tone, as the display's speaker gave; the bells that
  // rang while the page was behind come as one count and ring once.
  let audio = null;
  function bell(count) {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.frequency.value = 800;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {
      // No sound here: nothing to ring.
    }
    stats.bells += count;
  }

  // An update of the screen (see console/front/web_protocol.h): its runs
  // as drawn, or null when it is not sound (then nothing changes).
  function applyUpdate(b) {
    if (b.length < 11) return null;
    const kind = b[1], columns = two(b, 2), rows = two(b, 4), flags = b[6];
    const row = two(b, 7), column = two(b, 9);
    const whole = (flags & 4) !== 0;
    const cell = kind === 0 ? 2 : 7;
    const sound = kind === 0 ? (columns === 40 || columns === 80) && rows === textRows
                             : kind === 1 && columns >= leastCells[0] && columns <= mostCells[0] &&
                               rows >= leastCells[1] && rows <= mostCells[1];
    if (!sound || row >= rows || column >= columns) return null;
    if (!whole && (!screen || screen.kind !== kind || screen.columns !== columns ||
                   screen.rows !== rows)) return null;
    const data = whole ? new Uint8Array(cell * columns * rows) : screen.data;
    const runs = [];
    for (let at = 11; at < b.length;) {
      if (b.length - at < 6) return null;
      const r = two(b, at), c = two(b, at + 2), n = two(b, at + 4);
      at += 6;
      if (r >= rows || n < 1 || c + n > columns || b.length - at < n * cell) return null;
      runs.push([r, c, n, at]);
      at += n * cell;
    }
    // Sound: now it may change what is shown.
    for (const [r, c, n, at] of runs)
      data.set(b.subarray(at, at + n * cell), cell * (r * columns + c));
    screen = {kind, columns, rows, blinking: (flags & 1) !== 0, cursorShown: (flags & 2) !== 0,
              typing: (flags & 8) !== 0, row, column, data};
    return whole ? "all" : runs;
  }

  function takePayload(bytes) {
    if (bytes.length === 5 && bytes[0] === 66)
      return bell(((bytes[1] << 24) >>> 0) + (bytes[2] << 16) + (bytes[3] << 8) + bytes[4]);
    if (bytes[0] === 79) return takeOffer(bytes);
    if (bytes[0] !== 83) return;
    const runs = applyUpdate(bytes);
    if (!runs) return;
    canvas.dataset.columns = String(screen.columns);
    canvas.dataset.rows = String(screen.rows);
    canvas.dataset.kind = screen.kind === 0 ? "text" : "cells";
    stats.frames += 1;
    stats.bytes.push(bytes.length);
    if (stats.keyAt) stats.latencies.push(performance.now() - stats.keyAt);
    stats.keyAt = 0;
    draw(runs);
    showText();
  }

  // The messages' stream: one deflate stream over the connection, each
  // binary message its next part (the flush's four bytes left off), the
  // payloads in it each with a four-byte length in front.
  let inflater = null, writer = null, pending = new Uint8Array(0);
  const flushTail = new Uint8Array([0, 0, 255, 255]);
  // The payloads cut from the stream's bytes as they come.
  function takeBytes(bytes) {
    const joined = new Uint8Array(pending.length + bytes.length);
    joined.set(pending);
    joined.set(bytes, pending.length);
    let at = 0;
    while (joined.length - at >= 4) {
      const n = (joined[at] << 24 >>> 0) + (joined[at + 1] << 16) + (joined[at + 2] << 8) +
                joined[at + 3];
      if (joined.length - at - 4 < n) break;
      takePayload(joined.subarray(at + 4, at + 4 + n));
      at += 4 + n;
    }
    pending = joined.slice(at);
  }
  function startStream() {
    pending = new Uint8Array(0);
    if (!deflate) return;
    inflater = new DecompressionStream("deflate-raw");
    writer = inflater.writable.getWriter();
    const reader = inflater.readable.getReader();
    const mine = inflater;
    (async () => {
      for (;;) {
        let got;
        try {
          got = await reader.read();
        } catch (e) {
          return;  // a broken stream: the socket closes with it
        }
        if (got.done || mine !== inflater) return;
        takeBytes(got.value);
      }
    })();
  }
  // A browser without a DecompressionStream gets the payloads as they are.
  const deflate = typeof DecompressionStream === "function";
  function takeMessage(data) {
    const bytes = new Uint8Array(data);
    stats.wire.push(bytes.length);
    if (!deflate) return takeBytes(bytes);
    writer.write(bytes).catch(() => {});
    writer.write(flushTail).catch(() => {});
  }

  // ---- the keys a program offers ----
  const kindsOnWire = 20;
  // An offered key pressed twice at once, a double click or two quick taps,
  // is one press: the second would act again (NEXT weave a second pick, SAVE
  // type S into the name it asks). Another key is not held back, and keys
  // typed on the keyboard never are: a weaver typing fast keeps every one.
  const pressedAt = new Map();
  function doublePress(which, e) {
    const now = performance.now();
    if (e.detail > 1 || now - (pressedAt.get(which) ?? -Infinity) < 500) return true;
    pressedAt.set(which, now);
    return false;
  }
  function takeOffer(b) {
    const count = b[1];
    const buttons = [];
    let at = 2;
    for (let i = 0; i < count; ++i) {
      const n = b[at];
      if (at + 1 + n + 8 > b.length || b[at + 1 + n] >= kindsOnWire) return;
      const label = String.fromCharCode(...b.subarray(at + 1, at + 1 + n));
      const k = b.slice(at + 1 + n, at + 1 + n + 8);
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.addEventListener("click", (e) => {
        if (!doublePress(k.join(), e)) sendBody(k);
        canvas.focus();
      });
      buttons.push(button);
      at += 1 + n + 8;
    }
    offered.replaceChildren(...buttons);
  }

  // ---- keys and the mouse ----
  const kinds = {Backspace: 1, Enter: 2, PageUp: 5, PageDown: 6, Escape: 7, Tab: 8,
                 ArrowUp: 10, ArrowDown: 11, ArrowLeft: 12, ArrowRight: 13, Home: 14, End: 15,
                 Insert: 16, Delete: 17};
  const character = 0, ctrlD = 3, interrupt = 4, backTab = 9, functionKey = 18, mouse = 19;

  // Keys typed while the page is reconnecting wait, and go to the session
  // they were typed for once it answers again (none to another session).
  const mostWaiting = 1024;
  let waiting = [], waitingFor = "";
  function sendBody(body) {
    const message = new Uint8Array([75, ...body]);
    if (!socket || socket.readyState !== WebSocket.OPEN) {
      if (ended || !session || (waiting.length && waitingFor !== session)) return;
      waitingFor = session;
      if (waiting.length < mostWaiting) waiting.push(message);
      return;
    }
    socket.send(message);
    if (!stats.keyAt) stats.keyAt = performance.now();
  }
  function sendWaiting(answered) {
    const keys = answered === waitingFor ? waiting : [];
    waiting = [];
    for (const message of keys) socket.send(message);
  }
  function send(kind, ch, number, button, row, column) {
    row = row || 0;
    column = column || 0;
    sendBody([kind, ch || 0, number || 0, button || 0, row >> 8, row & 255, column >> 8,
              column & 255]);
  }
  // A text typed as keys: a line break is Return, a tab Tab; what the
  // character set lacks, and control characters, are left out.
  function typeText(text) {
    for (const c of [...text.replace(/\r\n?/g, "\n")]) {
      if (c === "\n") {
        send(kinds.Enter);
      } else if (c === "\t") {
        send(kinds.Tab);
      } else if (c >= " ") {
        const code = toCp437.get(c.codePointAt(0));
        if (code !== undefined) send(character, code);
      }
    }
  }

  // Ctrl-C ends the suite, as at a terminal; a weaver reaching for copy is
  // asked first.
  let asking = false;
  function askToEnd() {
    asking = true;
    say("END THE WEAVING SUITE? ", false, true);
  }
  function answered(end) {
    asking = false;
    say("");
    if (end) send(interrupt);
    canvas.focus();
  }
  yes.addEventListener("click", () => answered(true));

  // Ctrl-S would save the page itself, not the weaver's draft: she is told
  // how the programs save instead, for a while.
  let hintSaid = 0;
  function sayHowToSave() {
    const hint = "CTRL-S SAVES NOTHING HERE: A PROGRAM SAVES WITH ITS OWN KEY (IN THE DRAFT " +
        "EDITOR, S OR THE SAVE BUTTON).";
    statusLine.textContent = hint;
    clearTimeout(hintSaid);
    hintSaid = setTimeout(() => {
      if (statusLine.textContent === hint) statusLine.textContent = "";
    }, 10000);
  }
  no.addEventListener("click", () => answered(false));

  // Keys typed anywhere on the page but in a field of text or at what the
  // page says over the screen go to the screen: a button or the file
  // chooser pressed, or a question of the page put away, leaves the
  // keyboard with the program rather than with nothing.
  const forScreen = (t) => t !== typing && !(t.tagName === "INPUT" && t.type !== "file") &&
                           t.tagName !== "TEXTAREA" && !notice.contains(t);

  document.addEventListener("keydown", (e) => {
    if (asking) {
      const k = e.key.toLowerCase();
      if (k === "y") answered(true);
      else if (k === "n" || k === "escape") answered(false);
      if (!["Tab", "Enter", " "].includes(e.key)) e.preventDefault();
      return;
    }
    if (!forScreen(e.target) || e.metaKey) return;
    let handled = true;
    if (e.ctrlKey && !e.altKey) {
      const k = e.key.toLowerCase();
      if (k === "c") askToEnd();
      else if (k === "d") send(ctrlD);
      else if (k === "s") sayHowToSave();
      else handled = false;
    } else if (e.key === "Tab" && e.shiftKey) {
      send(backTab);
    } else if (kinds[e.key] !== undefined) {
      send(kinds[e.key]);
    } else if (/^F([1-9]|10)$/.test(e.key)) {
      send(functionKey, 0, Number(e.key.substr(1)));
    } else if ([...e.key].length === 1) {
      const code = toCp437.get(e.key.codePointAt(0));
      if (code !== undefined) send(character, code);
    } else {
      handled = false;
    }
    if (!handled) return;
    e.preventDefault();
    if (e.target !== canvas && !asking) canvas.focus();
  });

  // Text pasted is typed, as a terminal types it.
  const longestPaste = 4096;
  document.addEventListener("paste", (e) => {
    if (!forScreen(e.target)) return;
    e.preventDefault();
    const text = (e.clipboardData && e.clipboardData.getData("text/plain")) || "";
    typeText([...text].slice(0, longestPaste).join(""));
  });

  // The on-screen keyboard of a tablet or phone comes up for a text field:
  // what is typed into it goes to the screen as keys. The field always
  // holds one space, so that Backspace has something to take away.
  const keep = " ";
  function clearTyping() {
    typing.value = keep;
    typing.setSelectionRange(1, 1);
  }
  document.getElementById("keyboard").addEventListener("click", () => {
    typing.hidden = !typing.hidden;
    if (typing.hidden) return canvas.focus();
    clearTyping();
    typing.focus();
  });
  typing.addEventListener("input", () => {
    const v = typing.value;
    if (v.length < keep.length) send(kinds.Backspace);
    else typeText(v.startsWith(keep) ? v.slice(keep.length) : v);
    clearTyping();
  });
  typing.addEventListener("keydown", (e) => {
    if (e.key === "Enter") send(kinds.Enter);
    else if (e.key === "Tab") send(e.shiftKey ? backTab : kinds.Tab);
    else if (e.key === "Escape") send(kinds.Escape);
    else if (kinds[e.key] !== undefined && e.key !== "Backspace") send(kinds[e.key]);
    else return;
    e.preventDefault();
  });

  function cellAt(x, y) {
    const box = canvas.getBoundingClientRect();
    const columns = screen ? screen.columns : 80, rows = screen ? screen.rows : textRows;
    const column = Math.floor((x - box.left) / box.width * columns) + 1;
    const row = Math.floor((y - box.top) / box.height * rows) + 1;
    return [Math.min(Math.max(row, 1), rows), Math.min(Math.max(column, 1), columns)];
  }
  canvas.addEventListener("mousedown", (e) => {
    canvas.focus();
    const button = [1, 2, 3][e.button];
    if (!button) return;
    const [row, column] = cellAt(e.clientX, e.clientY);
    send(mouse, 0, 0, button, row, column);
    e.preventDefault();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // A wheel's notch is one turn, as a terminal reports it; a touchpad's
  // many small movements add up to turns, at most three an event.
  const notch = 50;  // pixels
  let wheelTravel = 0;
  function wheel(pixels, x, y) {
    if (pixels === 0) return;
    if (Math.sign(pixels) !== Math.sign(wheelTravel)) wheelTravel = 0;
    wheelTravel += pixels;
    const turns = Math.min(3, Math.floor(Math.abs(wheelTravel) / notch));
    if (turns === 0) return;
    wheelTravel -= Math.sign(wheelTravel) * turns * notch;
    const [row, column] = cellAt(x, y);
    for (let i = 0; i < turns; ++i) send(mouse, 0, 0, pixels < 0 ? 4 : 5, row, column);
  }
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    wheel(e.deltaY * (e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1), e.clientX, e.clientY);
  }, {passive: false});

  // Touch: a tap is a press on its cell (one finger that hardly moved); two
  // fingers dragged turn the wheel, a drag up as the wheel turned down, as
  // a page follows the fingers; one finger dragged scrolls the page.
  let tap = null, twoFingers = null;
  const middle = (t) => [(t[0].clientX + t[1].clientX) / 2, (t[0].clientY + t[1].clientY) / 2];
  canvas.addEventListener("touchstart", (e) => {
    if (e.touches.length === 1) {
      const t = e.touches[0];
      tap = {x: t.clientX, y: t.clientY, at: performance.now()};
    } else {
      tap = null;
      if (e.touches.length === 2) twoFingers = middle(e.touches);
      e.preventDefault();
    }
  }, {passive: false});
  canvas.addEventListener("touchmove", (e) => {
    if (tap && e.touches.length === 1) {
      const t = e.touches[0];
      if (Math.hypot(t.clientX - tap.x, t.clientY - tap.y) > 10) tap = null;
    }
    if (e.touches.length === 2 && twoFingers) {
      const now = middle(e.touches);
      wheel(twoFingers[1] - now[1], now[0], now[1]);
      twoFingers = now;
      e.preventDefault();
    }
  }, {passive: false});
  canvas.addEventListener("touchend", (e) => {
    if (e.touches.length < 2) twoFingers = null;
    if (!tap || e.touches.length > 0) return;
    const t = tap;
    tap = null;
    if (performance.now() - t.at > 600) return;
    // No mouse press made of the tap as well.
    e.preventDefault();
    canvas.focus();
    const [row, column] = cellAt(t.x, t.y);
    send(mouse, 0, 0, 1, row, column);
  }, {passive: false});

  // ---- the screen's size ----
  // The files' column beside the screen, and room for a scroll bar the
  // page may come to have.
  const margin = 12, side = 440, gap = 16, scrollBar = 16;
  // The room the screen has: the window less the margins, the keys above
  // and the status line below; the files' side column where it is beside.
  function room(beside) {
    const width = document.documentElement.clientWidth, height = window.innerHeight;
    const above = keysRow.offsetHeight + 6, below = 28 + (typing.hidden ? 0 : 40);
    return [width - 2 * margin - (beside ? side + gap + scrollBar : 0),
            height - 2 * margin - above - below];
  }
  // The cells the window takes at the console font's size, within the
  // least and the most the cell screen has.
  // Device pixels a dot of the cell screen: the whole number nearest the
  // window's ratio, so that the cells stay crisp and grow with the page (at
  // 150 %, a laptop's usual scale or the page zoomed, two a dot, not one).
  const cellDots = () => Math.max(1, Math.round(window.devicePixelRatio || 1));
  function windowCells() {
    const height = font ? font.height : 16;
    const scale = cellDots() / (window.devicePixelRatio || 1);  // page pixels a dot
    const wide = room(true)[0] >= leastCells[0] * 8 * scale;
    const [w, h] = room(wide);
    const clamp = (v, i) => Math.min(mostCells[i], Math.max(leastCells[i], v));
    return [clamp(Math.floor(w / (8 * scale)), 0), clamp(Math.floor(h / (height * scale)), 1)];
  }
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    // The keys and the files wrap within the window, where the screen is
    // wider than it and scrolls sideways: a phone's weaver reaches DONE and
    // OPEN without scrolling.
    keysRow.style.maxWidth = width - 2 * margin + "px";
    const [w, h] = canvasSize();
    let cssWidth;
    let whole;
    if (screen && screen.kind === 1) {
      // Cells at the font's size, whole device pixels a dot, as the size
      // told was counted; smaller (not below the least) only where 80
      // columns or 25 rows do not fit.
      const [roomWidth, roomHeight] = room(false);
      whole = cellDots();
      cssWidth = w * whole / ratio;
      const fits = Math.min(roomWidth / w, roomHeight / h);
      if (fits < cssWidth / w) {
        whole = 0;
        cssWidth = w * Math.max(leastScale, fits);
      }
    } else {
      const [roomWidth, roomHeight] = room(false);
      // Device pixels a dot of the 640 x 400 screen: a whole number where the
      // window takes one, else the screen shrunk to fit, smoothly.
      whole = Math.floor(Math.min(roomWidth * ratio / 640, roomHeight * ratio / 400));
      if (whole >= 1) cssWidth = 640 * whole / ratio;
      else cssWidth = Math.max(640 * leastScale, Math.min(roomWidth, roomHeight * 640 / 400));
    }
    canvas.classList.toggle("smooth", whole < 1);
    canvas.style.width = cssWidth + "px";
    canvas.style.height = cssWidth * h / w + "px";
    const besideRoom = width - 2 * margin - cssWidth - gap;
    const beside = besideRoom >= side;
    main.classList.toggle("below", !beside);
    // The screen's left edge on a whole device pixel, the whole centred.
    const used = beside ? Math.min(width - 2 * margin, cssWidth + gap + 640) : cssWidth;
    const left = Math.max(margin, Math.floor((width - used) / 2 * ratio) / ratio);
    main.style.paddingLeft = left + "px";
    main.style.paddingRight = margin + "px";
    document.getElementById("files").style.maxWidth =
        (beside ? Math.min(640, besideRoom) : width - 2 * margin) + "px";
    tellSize();
  }
  // The page tells the session the window's size in cells, once it changed.
  let toldSize = "";
  function tellSize(force) {
    if (!font || !socket || socket.readyState !== WebSocket.OPEN) return;
    const [c, r] = windowCells();
    if (!force && toldSize === c + "x" + r) return;
    toldSize = c + "x" + r;
    canvas.dataset.window = toldSize;
    socket.send(new Uint8Array([90, c >> 8, c & 255, r >> 8, r & 255]));
  }
  let resizing = 0;
  window.addEventListener("resize", () => {
    clearTimeout(resizing);
    resizing = setTimeout(fit, 100);
  });
  fit();

  // ---- what the page says over the screen ----
  function say(text, button, question) {
    noticeText.textContent = text;
    notice.hidden = !text;
    // A session's end is said under the screen, which keeps the program's
    // last words readable (why it ended, often).
    notice.classList.toggle("below", !!button);
    again.hidden = !button;
    yes.hidden = no.hidden = !question;
    if (button) again.focus();
    if (question) no.focus();
  }
  again.addEventListener("click", () => {
    sessionStorage.removeItem("volan-session");
    location.reload();
  });
  window.addEventListener("pagehide", () => {
    if (ended || !session) return;
    try {
      localStorage.setItem(leftKey, JSON.stringify(
          {session, until: Date.now() + Math.max(0, reconnectSeconds - 2) * 1000}));
    } catch (e) {
      // No storage: the session waits for a reload only.
    }
  });
  // Shown again from the browser's page cache: this page is back, not another.
  window.addEventListener("pageshow", (e) => {
    if (e.persisted) leftSession(session, false);
  });
  document.getElementById("forget").addEventListener("click", () => {
    if (!confirm("FORGET THIS BROWSER'S FOLDER? ITS FILES STAY ON THE SERVER UNTIL IT REMOVES " +
                 "THEM, BUT THIS BROWSER NO LONGER LISTS THEM.")) return;
    try {
      localStorage.removeItem(folderKey);
      localStorage.removeItem(leftKey);
    } catch (e) {
      // Nothing kept: nothing to forget.
    }
    sessionStorage.removeItem("volan-session");
    // This page's session is not offered to the next page: it has another folder.
    ended = true;
    location.reload();
  });

  // ---- the session ----
  let folderReplaced = "";  // why this page's folder is a new one, when it is
  function connect() {
    socket = new WebSocket("ws://" + location.host + "/session?" + query(
        "&folder=" + encodeURIComponent(storedFolder()) + (deflate ? "&stream=deflate" : "")));
    socket.binaryType = "arraybuffer";
    startStream();
    screen = null;
    cursorDrawn = null;
    socket.onopen = () => {
      statusLine.textContent = folderReplaced;
      tellSize(true);
    };
    socket.onmessage = (e) => {
      if (typeof e.data !== "string") return takeMessage(e.data);
      const message = JSON.parse(e.data);
      if (message.session) {
        // The session this page had, ended while the page was away longer
        // than the server waits for it: said, since what it held unsaved
        // is gone.
        if (session && message.session !== session) {
          statusLine.textContent = "THE SESSION THIS PAGE HAD ENDED WHILE THE PAGE WAS AWAY: A " +
              "NEW ONE HAS BEGUN. WHAT WAS SAVED IS LISTED HERE; WHAT WAS NOT SAVED IN IT IS GONE.";
        }
        sendWaiting(message.session);
        session = message.session;
        if (message.reconnect > 0) reconnectSeconds = message.reconnect;
        sessionStorage.setItem("volan-session", session);
        if (message.folder) {
          try {
            localStorage.setItem(folderKey, message.folder);
          } catch (e) {
            // No storage: the folder lasts as long as this page.
          }
        }
        document.getElementById("files").hidden = false;
        say("");
        listFiles();
        fit();
        canvas.focus();
      }
      if (message.unknown_folder) {
        // Removed after long disuse, or another server's: a new one is made.
        try {
          localStorage.removeItem(folderKey);
        } catch (e) {
          // Nothing kept.
        }
        // Said until something else is: the weaver's list is empty now, and
        // this is why.
        folderReplaced = message.unknown_folder;
        statusLine.textContent = folderReplaced;
        refusedAt = -1;
      }
      if (message.refused) {
        refusedAt = Date.now();
        say(message.refused + ".\nTHIS PAGE TRIES AGAIN EVERY 10 SECONDS.");
      }
      if (message.ended) {
        ended = true;
        statusLine.textContent = "";
        say(message.ended + ".\nITS FILES ARE STILL LISTED HERE.", true);
        sessionStorage.removeItem("volan-session");
        offered.replaceChildren();
        listFiles();
      }
    };
    socket.onclose = () => {
      if (ended) return;
      if (refusedAt) {
        const wait = refusedAt < 0 ? 0 : 10000;
        refusedAt = 0;
        setTimeout(connect, wait);
        return;
      }
      statusLine.textContent = "THE SERVER CANNOT BE REACHED; TRYING AGAIN";
      // A server started again answers, but not to this page's key.
      fetch("font.json?key=" + encodeURIComponent(key)).then((r) => {
        if (r.status === 403) keyRefused();
        else setTimeout(connect, 1000);
      }, () => setTimeout(connect, 1000));
    };
  }

  // The key refused: the server was started again, with a new address, and
  // nothing this page can send reaches it. Said once; the page stops trying,
  // and its list stays as it was.
  let keyGone = false;
  function keyRefused() {
    if (keyGone) return;
    keyGone = ended = true;
    statusLine.textContent = "";
    offered.replaceChildren();
    say("VOLAN-WEB HAS BEEN STARTED AGAIN, WITH A NEW ADDRESS: THIS PAGE NO LONGER REACHES " +
        "IT. OPEN THE ADDRESS IT GAVE THIS TIME.\nTHE FILES LISTED HERE ARE STILL ON THE SERVER.");
  }

  // ---- files ----
  function link(text, href) {
    const a = document.createElement("a");
    a.textContent = text;
    a.href = href;
    a.download = "";
    return a;
  }

  // A file's name typed where the program asks a question, then Return;
  // else what to do first, said for a while.
  let openSaid = 0;
  function sayForOpen(text) {
    openStatus.textContent = text;
    clearTimeout(openSaid);
    openSaid = setTimeout(() => { openStatus.textContent = ""; }, 20000);
  }
  let openedAt = -Infinity;
  function openFile(name) {
    if (ended) {
      return sayForOpen("THE SESSION HAS ENDED: START A NEW SESSION, THEN OPEN THE FILE WHERE " +
          "A PROGRAM ASKS FOR ONE.");
    }
    if (!screen || !screen.typing) {
      return sayForOpen("OPEN TYPES THE NAME WHEN THE PROGRAM ASKS FOR ONE: ANSWER " +
          "ITS QUESTION FIRST (IN THE DRAFT EDITOR, PRESS O; IN THE MENU, CHOOSE A PROGRAM).");
    }
    if ([...name].some((c) => toCp437.get(c.codePointAt(0)) === undefined))
      return sayForOpen(name + ": THE PROGRAMS CANNOT TYPE THIS NAME: ADD THE FILE AGAIN, AND IT " +
                        "IS SAVED UNDER ONE THEY CAN.");
    // An OPEN pressed again at once (a double tap) would type the name again
    // after the question took the first: into the program's keys, each
    // letter a command of the editor's.
    if (performance.now() - openedAt < 500) return;
    openedAt = performance.now();
    openStatus.textContent = "";
    typeText(name + "\n");
    canvas.focus();
  }

  const when = (seconds) => {
    const d = new Date(seconds * 1000), p = (n) => String(n).padStart(2, "0");
    // Hyphens that do not break: a narrow column wraps the time after the date.
    return d.getFullYear() + "\u2011" + p(d.getMonth() + 1) + "\u2011" + p(d.getDate()) + " " +
        p(d.getHours()) + ":" + p(d.getMinutes());
  };
  let listed = "";
  function listFiles() {
    if (!session || keyGone) return;
    // An answer that is no list (the key refused, the session gone) leaves
    // the list as it was: the files are still there.
    fetch("files?" + query()).then((r) => {
      if (r.status === 403) keyRefused();
      return r.ok ? r.json() : null;
    }).then((files) => {
      if (!Array.isArray(files)) return;
      // A new folder's first file: why the list was empty need not be said.
      if (files.length && folderReplaced) {
        if (statusLine.textContent === folderReplaced) statusLine.textContent = "";
        folderReplaced = "";
      }
      files.sort((a, b) => (b.time || 0) - (a.time || 0) || (a.name < b.name ? -1 : 1));
      const shown = JSON.stringify(files);
      if (shown === listed) return;
      listed = shown;
      fileList.replaceChildren(...files.map((f) => {
        const tr = document.createElement("tr");
        const href = "file?" + query("&name=" + encodeURIComponent(f.name));
        const cloth = document.createElement("td");
        cloth.className = "cloth";
        if (f.cloth) {
          const img = document.createElement("img");
          img.alt = "";
          img.loading = "lazy";
          img.src = href + "&as=png&small=yes&t=" + (f.time || 0);
          // A draft the programs cannot read has no picture, not a broken
          // one, nor a link to the picture that cannot be made.
          img.addEventListener("error", () => {
            img.remove();
            cloth.title = "NO PICTURE OF THIS FILE";
            as.replaceChildren();
          });
          cloth.append(img);
        }
        const name = document.createElement("td");
        name.append(link(f.name, href));
        name.className = "name";
        const size = document.createElement("td");
        size.className = "size";
        size.textContent = f.size.toLocaleString("en-US") + " BYTES";
        const time = document.createElement("td");
        time.className = "time";
        time.textContent = f.time ? when(f.time) : "";
        const as = document.createElement("td");
        as.className = "as";
        if (f.as) as.append(link("AS " + f.as.toUpperCase(), href + "&as=" + f.as));
        const open = document.createElement("td");
        open.className = "open";
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = "OPEN";
        button.className = "open";
        // A double click is one OPEN.
        button.addEventListener("click", (e) => e.detail > 1 || openFile(f.name));
        const remove = document.createElement("button");
        remove.type = "button";
        remove.textContent = "REMOVE";
        remove.className = "remove";
        remove.addEventListener("click", (e) => e.detail > 1 || removeFile(f.name));
        open.append(button, " ", remove);
        tr.append(cloth, name, size, time, as, open);
        tr.dataset.name = f.name;
        return tr;
      }));
      noFiles.hidden = files.length > 0;
    }).catch(() => {});
  }

  // A file taken out of the folder, which frees its room, once the weaver
  // has said yes to its name.
  async function removeFile(name) {
    if (confirm("REMOVE " + name + " FROM YOUR FOLDER? IT CANNOT BE BROUGHT BACK.")) {
      const [status, said] = await fetch("file?" + query("&name=" + encodeURIComponent(name)),
                                         {method: "DELETE"})
          .then(async (r) => [r.status, (await r.text()).trim()],
                () => [0, "NOT REMOVED: THE SERVER COULD NOT BE REACHED"]);
      if (status === 403) keyRefused();
      uploadStatus.textContent = status === 200 ? said : name + ": " + said;
      uploadStatus.classList.toggle("refused", status !== 200);
      listFiles();
    }
    canvas.focus();
  }

  // A name the programs can type, so that OPEN can open the file: each
  // character the console's character set lacks as its letter without the
  // accent, or as a few letters weavers' names hold spelled, else "_".
  const spelled = {"\u00f8": "o", "\u00d8": "O", "\u0142": "l", "\u0141": "L", "\u0111": "d",
                   "\u0110": "D", "\u0153": "oe", "\u0152": "OE", "\u00fe": "th", "\u00de": "TH",
                   "\u00f0": "d", "\u00d0": "D"};
  const typable = (c) => toCp437.get(c.codePointAt(0)) !== undefined;
  function typableName(name) {
    return [...name].map((c) => {
      if (typable(c)) return c;
      const base = c.normalize("NFD")[0];
      if (base !== c && typable(base)) return base;
      return spelled[c] || "_";
    }).join("");
  }

  async function uploadFiles(files) {
    if (!session) return;
    const messages = [];
    let refused = false;
    for (const file of files) {
      if (file.size > longestUpload) {
        messages.push(file.name + ": LARGER THAN 4 MB");
        refused = true;
        continue;
      }
      const name = typableName(file.name);
      // What it was answered, or why it went nowhere (a file that cannot be
      // read, such as a folder dropped, or a connection lost on the way).
      const put = (more) => fetch(
          "file?" + query("&name=" + encodeURIComponent(name) + more),
          {method: "POST", body: file}).then(async (r) => [r.status, (await r.text()).trim()],
                                              () => [0, "NOT SENT: IT COULD NOT BE READ, OR THE " +
                                                     "SERVER COULD NOT BE REACHED"]);
      // A program saving into the folder holds it for a moment (503): asked
      // again after 0.25, 0.5, 1 and 2 seconds before the words are shown.
      // Any other answer is the folder's last word.
      const send = async (more) => {
        let answer = await put(more);
        for (let wait = 250; answer[0] === 503 && wait <= 2000; wait *= 2) {
          await new Promise((done) => setTimeout(done, wait));
          answer = await put(more);
        }
        return answer;
      };
      let [status, said] = await send("");
      // The weaver's own draft, changed at home: taken in place of the old one if they say so.
      if (status === 409 && said === "A FILE OF THAT NAME IS THERE" &&
          confirm(name + " IS IN YOUR FOLDER ALREADY. REPLACE IT?")) {
        [status, said] = await send("&replace=yes");
      }
      messages.push(file.name + ": " + (said === "SAVED" && name !== file.name
                                        ? "SAVED AS " + name : said));
      if (said !== "SAVED") refused = true;
    }
    uploadStatus.textContent = messages.join("; ");
    // Green only when every file was taken: a refusal stands out.
    uploadStatus.classList.toggle("refused", refused);
    listFiles();
    canvas.focus();
  }
  upload.addEventListener("change", async () => {
    await uploadFiles([...upload.files]);
    upload.value = "";
  });
  // Files dropped anywhere on the page are taken as if chosen.
  document.addEventListener("dragover", (e) => {
    if (e.dataTransfer && [...e.dataTransfer.types].includes("Files")) e.preventDefault();
  });
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
    e.preventDefault();
    uploadFiles([...e.dataTransfer.files]);
  });
  // A file downloaded: the keys go to the screen again, not to the link.
  fileList.addEventListener("click", (e) => {
    if (e.target.tagName === "A") setTimeout(() => canvas.focus(), 0);
  });

  setInterval(() => draw(null), 67);
  setInterval(() => { if (!document.hidden) listFiles(); }, 3000);
  fetch("font.json?key=" + encodeURIComponent(key)).then((r) => r.json()).then((f) => {
    font = f;
    palette = f.palette.map(rgb);
    toCp437 = new Map();
    // The first code for a character wins (code 0 and 32 are both blank).
    for (let c = 255; c >= 0; --c) toCp437.set(f.unicode[c], c);
    toCp437.set(32, 32);
    connect();
    canvas.focus();
  });
})();
