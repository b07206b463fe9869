#!/usr/bin/env python3
"""Runs the web libraries' check (page.html + weblibs.js in DIR) in headless Chromium.

Serves DIR on a loopback port of its own, lets Chromium run the page, prints what the program
printed, and exits 0 only when it exited 0. Usage: run_in_chromium.py DIR [CHROMIUM]
"""
import functools
import html
import http.server
import os
import re
import subprocess
import sys
import threading


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main() -> int:
    directory = sys.argv[1]
    browser = sys.argv[2] if len(sys.argv) > 2 else "chromium"
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/page.html"
    command = [browser, "--headless", "--disable-gpu", "--virtual-time-budget=30000", "--dump-dom", url]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
    try:
        dom = subprocess.run(command, capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired:
        print("chromium did not finish the page within 120 s")
        return 1
    finally:
        server.shutdown()
    match = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
    printed = html.unescape(match.group(1)) if match else ""
    print(printed, end="")
    return 0 if re.search(r"^exit 0$", printed, re.M) else 1


if __name__ == "__main__":
    sys.exit(main())
