#!/usr/bin/python3
"""Attacks on the reference site server, each against a fresh server on 127.0.0.1 and bounded
in time. usage: attacks.py PAGEQUILL_SITE CASE [--figures]
Without --figures a case checks the server holds (exit status 0) and prints what it saw; with
--figures it also measures (rates, memory) and asserts nothing, so it can be pointed at any
build of the server for before-and-after figures."""
import hashlib
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "owner's secret"
TIMEOUT = 20  # seconds, every request


class Server:
    """pagequill-site on a free port of 127.0.0.1, serving a fresh folder."""

    def __init__(self, binary, extra=(), prepare=None):
        self.top = tempfile.mkdtemp(prefix="pq-attacks-")
        self.root = os.path.join(self.top, "site")
        os.makedirs(os.path.join(self.root, "sub"))
        write(os.path.join(self.root, "index.htm"), b"<html><body><p>home</p></body></html>")
        write(os.path.join(self.root, "page.htm"), b"<html><body><p>page</p></body></html>")
        if prepare:
            prepare(self.root)
        self.log = open(os.path.join(self.top, "server.log"), "w+")
        cmd = [binary, "--root", self.root, "--port", "0", "--backup-dir", os.path.join(self.top, "backups")]
        self.proc = subprocess.Popen(cmd + list(extra), stdout=subprocess.PIPE, stderr=self.log,
                                     env=dict(os.environ, PAGEQUILL_SITE_PASSWORD=PASSWORD))
        line = self.proc.stdout.readline().decode()  # the server prints it at once, or exits
        m = re.match(r"listening on http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            self.close()
            raise AssertionError("the server did not start: %r" % line)
        self.port = int(m.group(1))

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        shutil.rmtree(self.top, ignore_errors=True)

    def memory_kb(self, field):
        """VmRSS or VmHWM (the peak) of the server process, in kB."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            return int(re.search(field + r":\s+(\d+)", f.read()).group(1))

    def request(self, method, path, body=None, source="127.0.0.1", timeout=TIMEOUT):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout, source_address=(source, 0))
        try:
            headers = {"Content-Type": "application/x-www-form-urlencoded"} if body is not None else {}
            conn.request(method, path, body, headers)
            r = conn.getresponse()
            return r.status, r.getheader("Content-Type"), r.read().decode("latin-1")
        finally:
            conn.close()

    def passkey(self, source="127.0.0.1"):
        reply = self.request("GET", "/pagequill/?type=passkey&now=1", source=source)[2]
        m = re.fullmatch(r"@@(-?\d+)@@", reply)
        return int(m.group(1)) if m else None

    def publish(self, key, password, html=b"<p>new</p>", source="127.0.0.1"):
        h = hashlib.md5((password + str(key)).encode("latin-1")).hexdigest()
        body = b"passkey=%d&hash=%s&file=page.htm&html=" % (key, h.encode()) + html
        return self.request("POST", "/pagequill/", body, source=source)[2]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def say(text):
    print(text, flush=True)


# ---- anonymous pass key requests ------------------------------------------------------------
def keys(binary, figures):
    s = Server(binary)
    try:
        owner = s.passkey()
        granted = sum(s.passkey("127.0.0.2") is not None for _ in range(64))
        granted += sum(s.passkey("127.0.0.%d" % n) is not None for n in range(3, 67))
        reply = s.publish(owner + 1, PASSWORD)
        say("owner's key after 128 anonymous key requests (64 from one address, 64 from as many): %s; "
            "keys granted to them: %d" % ("still valid" if reply == "@@Updated@@" else "evicted (%s)" % reply, granted))
        fresh = s.passkey()
        say("a fresh key for the owner afterwards: %s" % ("yes" if fresh is not None else "refused"))
        if not figures:
            assert reply == "@@Updated@@", reply
            assert fresh is not None and s.publish(fresh + 1, PASSWORD) == "@@Updated@@"
    finally:
        s.close()


# ---- wrong passwords from rotating addresses ------------------------------------------------
def guessing(binary, figures):
    window = 8.0
    max_delay = 60 if figures else 5
    s = Server(binary, ["--site-max-delay", str(max_delay)] if not figures else [])
    try:
        lock = threading.Lock()
        state = {"key": s.passkey("127.0.0.2"), "next": 1, "address": 0, "checked": 0, "refused": 0,
                 "times": []}
        stop = time.time() + window

        def attacker():
            while time.time() < stop:
                with lock:
                    if state["key"] is None or state["next"] > 200:
                        state["key"], state["next"] = s.passkey("127.0.0.%d" % (2 + state["address"] % 240)), 1
                    if state["key"] is None:
                        return
                    key = state["key"] + state["next"]
                    state["next"] += 1
                    state["address"] += 1
                    source = "127.0.0.%d" % (2 + state["address"] % 240)
                try:
                    reply = s.publish(key, "guess%d" % key, source=source)
                except OSError:
                    continue
                with lock:
                    if reply == "@@Wrong password@@":
                        state["checked"] += 1
                        state["times"].append(time.time())
                    else:
                        state["refused"] += 1
                        if "please wait" not in reply and "blocked" not in reply:
                            state["next"] = 201  # the key is gone: take another
        threads = [threading.Thread(target=attacker) for _ in range(4)]
        start = time.time()
        for t in threads:
            t.start()
        for t in threads:
            t.join(window + TIMEOUT)
        elapsed = time.time() - start
        late = [t for t in state["times"] if t > start + window / 2]
        say("guesses checked from 240 rotating addresses in %.0f s: %d (%.1f a second; %.1f a second in the "
            "second half), %d refused unchecked" % (elapsed, state["checked"], state["checked"] / elapsed,
                                                    len(late) / (window / 2), state["refused"]))
        # The guessing stops; the owner, from an address of its own, gets in.
        key = s.passkey("127.0.0.250")
        deadline = time.time() + max_delay + 5
        reply = ""
        while time.time() < deadline:
            reply = s.publish(key + 1, PASSWORD, source="127.0.0.250")
            if "please wait" not in reply:
                break
            time.sleep(0.25)
        waited = max_delay + 5 - (deadline - time.time())
        say("the owner afterwards: %s after %.1f s" % (reply, waited))
        if not figures:
            # 20 free guesses, then one after each wait of 1, 2, 4, 5 ... seconds.
            assert state["checked"] <= 26, state["checked"]
            assert reply == "@@Updated@@", reply
    finally:
        s.close()


# ---- slow clients -----------------------------------------------------------------------------
def slow_clients(binary, figures, head, trickle):
    """40 connections from as many addresses send head, then trickle one byte every 4 s,
    while another client asks for a page twice a second."""
    s = Server(binary)
    try:
        slow = []
        for n in range(40):
            c = socket.create_connection(("127.0.0.1", s.port), timeout=TIMEOUT,
                                         source_address=("127.0.0.%d" % (2 + n), 0))
            c.sendall(head)
            slow.append(c)
        served, asked, worst = 0, 0, 0.0
        start = time.time()
        next_byte = start + 4
        while time.time() - start < 16:
            if time.time() >= next_byte:
                for c in slow:
                    try:
                        c.send(trickle)
                    except OSError:
                        pass
                next_byte += 4
            asked += 1
            t = time.time()
            try:
                if s.request("GET", "/index.htm", timeout=5)[0] == 200:
                    served += 1
                    worst = max(worst, time.time() - t)
            except OSError:
                worst = max(worst, time.time() - t)
            time.sleep(max(0.0, 0.5 - (time.time() - t)))
        closed = 0
        for c in slow:
            c.settimeout(0.2)
            try:
                c.recv(65536)  # the end, or a last reply before it: the server let go
                closed += 1
            except socket.timeout:
                pass
            except OSError:
                closed += 1
            c.close()
        say("another client during the attack: %d of %d requests served, slowest %.1f s; slow connections "
            "cut by the server within 16 s: %d of 40" % (served, asked, worst, closed))
        if not figures:
            assert served == asked, (served, asked)
            assert closed == 40, closed
    finally:
        s.close()


def slow_headers(binary, figures):
    slow_clients(binary, figures, b"G", b"E")


def slow_bodies(binary, figures):
    slow_clients(binary, figures, b"POST /pagequill/ HTTP/1.1\r\nHost: x\r\n"
                 b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\np", b"a")


# ---- many connections held open ----------------------------------------------------------------
def held_connections(binary, figures):
    """1,000 connections from 20 addresses held open (half idle, half trickling a head), each
    opened again as soon as the server lets it go, while another address asks for a page 30
    times."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8192)), hard))
    s = Server(binary)
    slots = [None] * 1000
    stop = threading.Event()
    reopened = [0]

    def open_slot(i):
        c = socket.socket()
        c.setblocking(False)
        c.bind(("127.0.0.%d" % (2 + i % 20), 0))
        c.connect_ex(("127.0.0.1", s.port))
        slots[i] = c

    def attacker():
        last_trickle = 0.0
        while not stop.is_set():
            trickle = time.time() - last_trickle > 2
            if trickle:
                last_trickle = time.time()
            for i, c in enumerate(slots):
                try:
                    if c.recv(4096) == b"":
                        raise ConnectionResetError
                except BlockingIOError:
                    if trickle and i % 2:
                        try:
                            c.send(b"GET /index.htm HTTP/1.1\r\n" if c.fileno() >= 0 and i % 4 == 1 else b"X")
                        except OSError:
                            pass
                    continue
                except OSError:
                    pass
                c.close()
                reopened[0] += 1
                open_slot(i)
            stop.wait(0.2)
        for c in slots:
            c.close()

    try:
        for i in range(len(slots)):
            open_slot(i)
        t = threading.Thread(target=attacker)
        t.start()
        time.sleep(3)  # the attack under way
        served, worst = 0, 0.0
        for _ in range(30):
            start = time.time()
            try:
                if s.request("GET", "/index.htm", source="127.0.0.200", timeout=5)[0] == 200:
                    served += 1
            except OSError:
                pass
            worst = max(worst, time.time() - start)
            time.sleep(0.3)
        stop.set()
        t.join(TIMEOUT)
        say("ordinary GETs from another address under 1,000 held connections from 20 addresses: %d of 30 "
            "answered, slowest %.1f s; held connections the server let go (and were opened again): %d" % (
                served, worst, reopened[0]))
        if not figures:
            assert served == 30, served
    finally:
        stop.set()
        s.close()


# ---- large unauthenticated posts --------------------------------------------------------------
def large_posts(binary, figures):
    size = 16 * 1024 * 1024 - 4096
    body = b"passkey=1&hash=" + b"0" * 32 + b"&file=page.htm&html=" + b"a" * (size - 100)
    s = Server(binary)
    try:
        before = s.memory_kb("VmHWM")
        replies = [None] * 32

        def post(i):
            c = socket.create_connection(("127.0.0.1", s.port), timeout=TIMEOUT)
            try:
                head = ("POST /pagequill/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/"
                        "x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" % len(body)).encode()
                try:
                    c.sendall(head + body)
                except OSError:
                    pass  # the server may stop reading once it has refused: its reply still counts
                data = b""
                while True:
                    chunk = c.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                    if b"@@" in data.split(b"\r\n\r\n", 1)[-1][2:]:
                        break
                replies[i] = data.split(b"\r\n\r\n", 1)[-1].decode("latin-1")
            except OSError as e:
                replies[i] = repr(e)
            finally:
                c.close()
        threads = [threading.Thread(target=post, args=(i,)) for i in range(32)]
        start = time.time()
        for t in threads:
            t.start()
        for t in threads:
            t.join(TIMEOUT * 3)
        elapsed = time.time() - start
        refused = sum(r is not None and "Pass key not valid" in r for r in replies)
        say("32 unauthenticated posts of 16 MB: %d refused with their reply in %.1f s" % (refused, elapsed))
        if figures:
            say("server memory: peak %d MB before, %d MB after (now %d MB)" % (
                before // 1024, s.memory_kb("VmHWM") // 1024, s.memory_kb("VmRSS") // 1024))
        alive = s.request("GET", "/pagequill/?type=check&now=1")[2]
        if not figures:
            assert refused == 32, replies
            assert alive.startswith("@@ok@@"), alive
    finally:
        s.close()


# ---- a server killed between writing and renaming ---------------------------------------------
def leftovers(binary, figures):
    def prepare(root):
        write(os.path.join(root, ".page.htm.pq-Ab3xYz"), b"<p>half a page</p>")
        write(os.path.join(root, "sub", ".news.html.pq-000000"), b"<p>half</p>")
        write(os.path.join(root, ".notes.txt.pq-Ab3xYz"), b"not a page's")
        write(os.path.join(root, ".htaccess"), b"kept")
    s = Server(binary, prepare=prepare)
    try:
        left = sorted(os.path.relpath(os.path.join(d, n), s.root) for d, _, files in os.walk(s.root)
                      for n in files if n.startswith("."))
        say("hidden files after the start: %s" % left)
        if not figures:
            assert left == [".htaccess", ".notes.txt.pq-Ab3xYz"], left
    finally:
        s.close()


# ---- character sets ----------------------------------------------------------------------------
def charset(binary, figures):
    pages = {"commented.htm": (b"<html><head><!-- <meta charset=\"iso-8859-1\"> -->"
                               b"<meta charset=\"utf-8\"></head><body>caf\xc3\xa9</body></html>", "utf-8"),
             "utf16label.htm": (b"<html><head><meta charset=\"utf-16\"></head><body>caf\xc3\xa9</body></html>",
                                "utf-8"),
             "text.htm": (b"<html><body><p>set charset=koi8-r in your editor</p></body></html>", None)}

    def prepare(root):
        for name, (data, _) in pages.items():
            write(os.path.join(root, name), data)
    s = Server(binary, prepare=prepare)
    try:
        wrong = []
        for name, (_, want) in pages.items():
            got = s.request("GET", "/" + name)[1]
            say("%s: %s" % (name, got))
            if got != "text/html" + ("; charset=" + want if want else ""):
                wrong.append((name, got))
        if not figures:
            assert not wrong, wrong
    finally:
        s.close()


CASES = {"keys": keys, "guessing": guessing, "slow_headers": slow_headers, "slow_bodies": slow_bodies,
         "held_connections": held_connections,
         "large_posts": large_posts, "leftovers": leftovers, "charset": charset}


def main():
    binary, case = sys.argv[1:3]
    figures = "--figures" in sys.argv[3:]
    try:
        CASES[case](binary, figures)
    except AssertionError as e:
        say("FAILED: %r" % (e,))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
