// The page of volan-web: the screen of the session's program drawn on a
// canvas in the console font's glyphs, as the colour text memory holds it
// (80 or 40 columns, blinking, the sixteen colours, the cursor); keys and
// mouse presses sent as the channel's key messages; the session folder's
// files listed, downloaded and uploaded. The screen is as large as the window
// takes at a whole number of device pixels a dot, so that every cell stays
// crisp; the files go beside it where there is room, else below.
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
  const main = document.querySelector("main");
  const notice = document.getElementById("notice");
  const noticeText = document.getElementById("notice-text");
  const again = document.getElementById("again");
  const noFiles = document.getElementById("no-files");
  const rows = 25;
  const longestUpload = 4 << 20;
  let font = null;
  let toCp437 = new Map();
  let palette = [];
  let screen = null;       // {width, blinking, cursorShown, row, column, cells}
  // A closed page's session waits a while for a page to come back: the page
  // closed leaves its id here, and the next page opened takes it up (a page
  // reloaded keeps its own, in sessionStorage).
  const leftKey = "volan-left-session";
  // The session a page closed left, if it is still waiting: taken up (and so
  // no longer offered) when `take`, or when it is this page's own.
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
  const ownSession = sessionStorage.getItem("volan-session") || "";
  let session = ownSession;
  if (ownSession) leftSession(ownSession, false);
  else session = leftSession("", true);
  let reconnectSeconds = 60;
  let socket = null;
  let ended = false;
  let refusedAt = 0;
  let shownText = null;
  // For whoever measures the page: each screen's bytes, and the time from
  // the key before it to its arrival.
  const stats = window.volanStats = {frames: 0, bytes: [], latencies: [], keyAt: 0, bells: 0};

  const query = (more) => "key=" + encodeURIComponent(key) + "&session=" +
      encodeURIComponent(session) + (more || "");

  // ---- the screen ----
  const image = context.createImageData(640, 400);
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16));

  function draw() {
    if (!screen || !font) return;
    const now = performance.now();
    // The display's blink: characters about twice a second, the cursor twice as fast.
    const charactersOn = Math.floor(now / 267) % 2 === 0;
    const cursorOn = Math.floor(now / 133) % 2 === 0;
    const width = screen.width;
    const cellWidth = 640 / width;     // 8 pixels, or 16 for 40 columns
    const scale = cellWidth / 8;
    const height = font.height;
    const data = image.data;
    for (let r = 0; r < rows; ++r) {
      for (let c = 0; c < width; ++c) {
        const at = 2 * (r * width + c);
        const ch = screen.cells[at], attribute = screen.cells[at + 1];
        let fg = attribute & 15;
        let bg = attribute >> 4;
        if (screen.blinking) {
          bg &= 7;
          if ((attribute & 0x80) && !charactersOn) fg = bg;
        }
        const glyph = font.glyphs[ch];
        const cursorHere = screen.cursorShown && cursorOn && r === screen.row && c === screen.column;
        const f = palette[fg], b = palette[bg];
        for (let y = 0; y < height; ++y) {
          let bits = glyph[y];
          if (cursorHere && y >= height - 2) bits = 0xff;
          const line = (r * height + y) * 640 + c * cellWidth;
          for (let x = 0; x < cellWidth; ++x) {
            const on = bits & (0x80 >> Math.floor(x / scale));
            const colour = on ? f : b;
            const p = 4 * (line + x);
            data[p] = colour[0];
            data[p + 1] = colour[1];
            data[p + 2] = colour[2];
            data[p + 3] = 255;
          }
        }
      }
    }
    context.putImageData(image, 0, 0);
  }

  function showText() {
    const lines = [];
    for (let r = 0; r < rows; ++r) {
      let line = "";
      for (let c = 0; c < screen.width; ++c) {
        const ch = screen.cells[2 * (r * screen.width + c)];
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

  function takeScreen(bytes) {
    if (bytes.length === 5 && bytes[0] === 66)
      return bell(((bytes[1] << 24) >>> 0) + (bytes[2] << 16) + (bytes[3] << 8) + bytes[4]);
    if (bytes.length < 5 || bytes[0] !== 83) return;
    const width = bytes[1];
    if ((width !== 40 && width !== 80) || bytes.length !== 5 + 2 * width * rows) return;
    screen = {width, blinking: (bytes[2] & 1) !== 0, cursorShown: (bytes[2] & 2) !== 0,
              row: bytes[3], column: bytes[4], cells: bytes.subarray(5)};
    canvas.dataset.columns = String(width);
    stats.frames += 1;
    stats.bytes.push(bytes.length);
    if (stats.keyAt) stats.latencies.push(performance.now() - stats.keyAt);
    stats.keyAt = 0;
    draw();
    showText();
  }

  // ---- keys and the mouse ----
  const kinds = {Backspace: 1, Enter: 2, PageUp: 5, PageDown: 6, Escape: 7, Tab: 8,
                 ArrowUp: 10, ArrowDown: 11, ArrowLeft: 12, ArrowRight: 13, Home: 14, End: 15,
                 Insert: 16, Delete: 17};
  const character = 0, ctrlD = 3, interrupt = 4, backTab = 9, functionKey = 18, mouse = 19;

  function send(kind, ch, number, button, row, column) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    socket.send(new Uint8Array([75, kind, ch || 0, number || 0, button || 0, row || 0, column || 0]));
    if (!stats.keyAt) stats.keyAt = performance.now();
  }

  document.addEventListener("keydown", (e) => {
    const t = e.target;
    if (t !== document.body && t !== canvas) return;
    if (e.metaKey) return;
    let handled = true;
    if (e.ctrlKey && !e.altKey) {
      const k = e.key.toLowerCase();
      if (k === "c") send(interrupt);
      else if (k === "d") send(ctrlD);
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
    if (handled) e.preventDefault();
  });

  // Text pasted is typed, as a terminal types it: a line break is Return;
  // what the character set lacks, and control characters, are left out.
  const longestPaste = 4096;
  document.addEventListener("paste", (e) => {
    const t = e.target;
    if (t !== document.body && t !== canvas) return;
    e.preventDefault();
    const text = (e.clipboardData && e.clipboardData.getData("text/plain")) || "";
    for (const c of [...text.replace(/\r\n?/g, "\n")].slice(0, longestPaste)) {
      if (c === "\n") {
        send(kinds.Enter);
      } else if (c === "\t") {
        send(kinds.Tab);
      } else if (c >= " ") {
        const code = toCp437.get(c.codePointAt(0));
        if (code !== undefined) send(character, code);
      }
    }
  });

  function cellAt(e) {
    const box = canvas.getBoundingClientRect();
    const width = screen ? screen.width : 80;
    const column = Math.floor((e.clientX - box.left) / box.width * width) + 1;
    const row = Math.floor((e.clientY - box.top) / box.height * rows) + 1;
    return [Math.min(Math.max(row, 1), rows), Math.min(Math.max(column, 1), width)];
  }
  canvas.addEventListener("mousedown", (e) => {
    canvas.focus();
    const button = [1, 2, 3][e.button];
    if (!button) return;
    const [row, column] = cellAt(e);
    send(mouse, 0, 0, button, row, column);
    e.preventDefault();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // A wheel's notch is one turn, as a terminal reports it; a touchpad's
  // many small movements add up to turns, at most three an event.
  const notch = 50;  // pixels
  let wheelTravel = 0;
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    const pixels = e.deltaY * (e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1);
    if (pixels === 0) return;
    if (Math.sign(pixels) !== Math.sign(wheelTravel)) wheelTravel = 0;
    wheelTravel += pixels;
    const turns = Math.min(3, Math.floor(Math.abs(wheelTravel) / notch));
    if (turns === 0) return;
    wheelTravel -= Math.sign(wheelTravel) * turns * notch;
    const [row, column] = cellAt(e);
    for (let i = 0; i < turns; ++i) send(mouse, 0, 0, pixels < 0 ? 4 : 5, row, column);
  }, {passive: false});

  // ---- the screen's size ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth, height = window.innerHeight;
    const margin = 12, status = 28, side = 300, gap = 16;
    const roomWidth = width - 2 * margin, roomHeight = height - 2 * margin - status;
    // Device pixels a dot of the 640 x 400 screen: a whole number where the
    // window takes one, else the screen shrunk to fit, smoothly.
    const whole = Math.floor(Math.min(roomWidth * ratio / 640, roomHeight * ratio / 400));
    let cssWidth;
    if (whole >= 1) {
      cssWidth = 640 * whole / ratio;
    } else {
      cssWidth = Math.max(160, Math.min(roomWidth, roomHeight * 640 / 400));
    }
    canvas.classList.toggle("smooth", whole < 1);
    canvas.style.width = cssWidth + "px";
    canvas.style.height = cssWidth * 400 / 640 + "px";
    const beside = roomWidth - cssWidth - gap >= side;
    main.classList.toggle("below", !beside);
    // The screen's left edge on a whole device pixel, the whole centred.
    const used = beside ? Math.min(roomWidth, cssWidth + gap + 640) : cssWidth;
    const left = Math.max(margin, Math.floor((width - used) / 2 * ratio) / ratio);
    main.style.paddingLeft = left + "px";
    main.style.paddingRight = margin + "px";
    document.getElementById("files").style.maxWidth =
        (beside ? Math.min(640, roomWidth - cssWidth - gap) : cssWidth) + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  // ---- what the page says over the screen ----
  function say(text, button) {
    noticeText.textContent = text;
    notice.hidden = !text;
    again.hidden = !button;
    if (button) again.focus();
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

  // ---- the session ----
  function connect() {
    socket = new WebSocket("ws://" + location.host + "/session?" + query());
    socket.binaryType = "arraybuffer";
    socket.onopen = () => { statusLine.textContent = ""; };
    socket.onmessage = (e) => {
      if (typeof e.data !== "string") return takeScreen(new Uint8Array(e.data));
      const message = JSON.parse(e.data);
      if (message.session) {
        session = message.session;
        if (message.reconnect > 0) reconnectSeconds = message.reconnect;
        sessionStorage.setItem("volan-session", session);
        document.getElementById("files").hidden = false;
        say("");
        listFiles();
        canvas.focus();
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
        listFiles();
      }
    };
    socket.onclose = () => {
      if (ended) return;
      if (refusedAt) {
        refusedAt = 0;
        setTimeout(connect, 10000);
        return;
      }
      statusLine.textContent = "THE SERVER CANNOT BE REACHED; TRYING AGAIN";
      setTimeout(connect, 1000);
    };
  }

  // ---- files ----
  function link(text, href) {
    const a = document.createElement("a");
    a.textContent = text;
    a.href = href;
    a.download = "";
    return a;
  }

  function listFiles() {
    if (!session) return;
    fetch("files?" + query()).then((r) => r.ok ? r.json() : []).then((files) => {
      fileList.replaceChildren(...files.map((f) => {
        const tr = document.createElement("tr");
        const name = document.createElement("td");
        const href = "file?" + query("&name=" + encodeURIComponent(f.name));
        name.append(link(f.name, href));
        name.className = "name";
        const size = document.createElement("td");
        size.className = "size";
        size.textContent = f.size.toLocaleString("en-US") + " BYTES";
        const as = document.createElement("td");
        if (f.as) as.append(link("AS " + f.as.toUpperCase(), href + "&as=" + f.as));
        tr.append(name, size, as);
        return tr;
      }));
      noFiles.hidden = files.length > 0;
    }).catch(() => {});
  }

  async function uploadFiles(files) {
    if (!session) return;
    const messages = [];
    for (const file of files) {
      if (file.size > longestUpload) {
        messages.push(file.name + ": LARGER THAN 4 MB");
        continue;
      }
      const put = (more) => fetch(
          "file?" + query("&name=" + encodeURIComponent(file.name) + more),
          {method: "POST", body: file});
      let r = await put("");
      let said = (await r.text()).trim();
      // The weaver's own draft, changed at home: taken in place of the old one if they say so.
      if (r.status === 409 && said === "A FILE OF THAT NAME IS THERE" &&
          confirm(file.name + " IS IN THE SESSION'S FOLDER ALREADY. REPLACE IT?")) {
        r = await put("&replace=yes");
        said = (await r.text()).trim();
      }
      messages.push(file.name + ": " + said);
    }
    uploadStatus.textContent = messages.join("; ");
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
  fileList.addEventListener("click", () => setTimeout(() => canvas.focus(), 0));

  setInterval(draw, 67);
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
