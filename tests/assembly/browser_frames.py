#!/usr/bin/python3
"""Checks by hand that a browser shows a GIF's frames as Pillow does.

Headless Chromium, driven over its DevTools pipe, decodes every frame of the
GIF with ImageDecoder (which gives each frame composited over the ones before,
as the page would show it), draws it on a canvas and hashes its RGB bytes;
Pillow composites the same frames and hashes them alike. Prints one line per frame and exits 1 when any
frame differs. Not run in CI (Chromium is a large install):

    apt-get install chromium python3-pil
    tests/assembly/browser_frames.py OUT.gif   (Debian's /usr/bin/python3, which has Pillow)
"""
import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import time

from PIL import Image

PAGE = """<!doctype html><html><body><script>
const bytes = Uint8Array.from(atob("%s"), c => c.charCodeAt(0));
window.result = (async () => {
  const decoder = new ImageDecoder({data: bytes, type: "image/gif"});
  await decoder.tracks.ready;
  const count = decoder.tracks.selectedTrack.frameCount;
  const canvas = document.createElement("canvas");
  canvas.width = %d; canvas.height = %d;
  const context = canvas.getContext("2d", {willReadFrequently: true});
  const hashes = [];
  for (let i = 0; i < count; i++) {
    const {image} = await decoder.decode({frameIndex: i});
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let h = 2166136261 >>> 0;
    for (let p = 0; p < rgba.length; p++) {
      if ((p & 3) === 3) continue;
      h = Math.imul(h ^ rgba[p], 16777619) >>> 0;
    }
    hashes.push(h);
  }
  return hashes.join(" ");
})().catch(e => "error " + e);
</script></body></html>"""


def run_in_chromium(url, expression, profile):
    """Opens `url` in headless Chromium and answers the value of the promise
    `expression`, over the DevTools protocol on a pipe (fds 3 and 4)."""
    to_chrome_r, to_chrome_w = os.pipe()
    from_chrome_r, from_chrome_w = os.pipe()

    def onto_3_and_4():  # in the child, before the other descriptors close
        os.dup2(to_chrome_r, 100)  # out of the way first: the pipes may sit on 3 or 4
        os.dup2(from_chrome_w, 101)
        os.dup2(100, 3)
        os.dup2(101, 4)

    chrome = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--user-data-dir=" + profile,
         "--remote-debugging-pipe", "about:blank"],
        pass_fds=(3, 4), preexec_fn=onto_3_and_4, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(to_chrome_r)
    os.close(from_chrome_w)
    out = os.fdopen(to_chrome_w, "wb")
    inp = os.fdopen(from_chrome_r, "rb")
    pending = b""
    ids = iter(range(1, 1000))

    def call(method, params=None, session=None):
        nonlocal pending
        message = {"id": next(ids), "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        out.write(json.dumps(message).encode() + b"\0")
        out.flush()
        while True:
            while b"\0" not in pending:
                chunk = inp.read1(65536)
                if not chunk:
                    raise RuntimeError("Chromium closed its pipe")
                pending += chunk
            line, pending = pending.split(b"\0", 1)
            reply = json.loads(line)
            if reply.get("id") == message["id"]:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    try:
        page = next(t for t in call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        session = call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]
        call("Page.enable", session=session)
        call("Page.navigate", {"url": url}, session=session)
        for _ in range(600):
            value = call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                              "returnByValue": True}, session=session)
            answer = value.get("result", {}).get("value")
            if isinstance(answer, str):
                return answer
            time.sleep(0.1)  # the page has not run its script yet
        raise RuntimeError("the page never answered")
    finally:
        chrome.kill()
        chrome.wait()


def fnv(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def main():
    path = sys.argv[1]
    image = Image.open(path)
    width, height = image.size
    expected = []
    for i in range(image.n_frames):
        image.seek(i)
        expected.append(fnv(image.convert("RGB").tobytes()))
    with open(path, "rb") as f:
        page = PAGE % (base64.b64encode(f.read()).decode(), width, height)
    with tempfile.TemporaryDirectory() as work:
        html = os.path.join(work, "frames.html")
        with open(html, "w") as f:
            f.write(page)
        answer = run_in_chromium("file://" + html, "window.result", os.path.join(work, "profile"))
    if not re.fullmatch(r"[0-9 ]+", answer):
        print("Chromium gave no frames:", answer[:300])
        return 1
    shown = [int(h) for h in answer.split()]
    bad = 0
    for i in range(max(len(shown), len(expected))):
        same = i < len(shown) and i < len(expected) and shown[i] == expected[i]
        bad += not same
        print(f"frame {i}: {'same' if same else 'DIFFERS'}")
    print(f"{len(shown)} frames in Chromium, {len(expected)} in Pillow, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
