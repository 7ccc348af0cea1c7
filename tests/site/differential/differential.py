#!/usr/bin/python3
"""Both site scripts answer every request alike. The reference server and the PHP script (under
PHP's built-in server with router.php) each serve their own copy of one site with one password;
every request goes to both, and the outcome is compared: the reply's marker, the status class
and what changed on disk (site folder and backups). First a corpus of requests that once set the
two apart, then random and mutated requests from a random generator whose starting number is
printed (give it with --start to replay a run).
usage: differential.py SOURCE_DIR BIN_DIR [--requests N] [--start N] [--keep]"""
import argparse
import hashlib
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

PASSWORD = "d\u00e9mo pass \u20ac"
TIMEOUT = 15  # seconds, every request
MAX_BODY = 256 * 1024
KEYS_ADDRESS = "127.0.0.9"  # the test's own key requests, apart from the random ones
PAGES = {
    "index.htm": b"<html><body><p>home</p></body></html>",
    "a.htm": b"<html><body><p>a</p></body></html>",
    # A page whose name extends a.htm's: its revisions must never mix with a.htm's.
    "a.htm.20240101-000000.htm": b"<p>the other page</p>",
    "sub/b.html": b"<p>b \xe9</p>",
    ".hidden.htm": b"<p>hidden</p>",
    "pagequill/kept.htm": b"<p>the script's folder</p>",
}
REVISION_ID = re.compile(r"\d{8}-\d{6}(-[1-9]\d{0,3})?")


def protocol_bytes(text):
    units = text.encode("utf-16-le")
    return bytes(units[i] for i in range(0, len(units), 2))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# ---- the two servers ----------------------------------------------------------------------------
class Script:
    """One site script on its own copy of the site."""

    def __init__(self, kind, top, source, bin_dir):
        self.kind = kind
        self.top = os.path.join(top, kind)
        self.root = os.path.join(self.top, "site")
        self.backups = os.path.join(self.top, "backups")
        for name, data in PAGES.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        os.makedirs(self.backups)
        self.port = free_port()
        log = open(os.path.join(self.top, "server.log"), "w")
        limits = {"max_body": MAX_BODY, "keys_per_issue": 1000, "key_lifetime": 3600, "revisions": 3,
                  # Wrong passwords are many here; their throttling has tests of its own.
                  "slow_after": 1000000, "lockout_after": 1000000, "site_slow_after": 1000000}
        if kind == "php":
            shutil.copy(os.path.join(source, "site-script/php/index.php"), os.path.join(self.root, "pagequill"))
            config = os.path.join(self.top, "pagequill-config.php")
            settings = dict(limits, password=PASSWORD, flags="YNY", backup_dir=self.backups,
                            state_dir=os.path.join(self.top, "state"))
            with open(config, "w", encoding="utf-8") as f:
                f.write("<?php\nreturn [\n" + "".join("    '%s' => %s,\n" % (k, php_literal(v))
                                                   for k, v in settings.items()) + "];\n")
            os.chmod(config, 0o600)
            cmd = ["php", "-n", "-d", "post_max_size=64M", "-d", "memory_limit=256M", "-d", "display_errors=stderr",
                   "-S", "127.0.0.1:%d" % self.port, "-t", self.root, os.path.join(source, "site-script/php/router.php")]
            env = dict(os.environ, PHP_CLI_SERVER_WORKERS="2")
        else:
            cmd = [os.path.join(bin_dir, "pagequill-site"), "--root", self.root, "--port", str(self.port),
                   "--backup-dir", self.backups] + \
                [a for k, v in limits.items() for a in ("--" + k.replace("_", "-"), str(v))]
            env = dict(os.environ, PAGEQUILL_SITE_PASSWORD=PASSWORD)
        self.proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=log)
        deadline = time.time() + 20
        while True:
            try:
                if exchange(self.port, b"GET /pagequill/?type=check HTTP/1.1\r\nHost: x\r\n"
                                      b"Connection: close\r\n\r\n")[0] == 200:
                    break
            except OSError:
                pass
            if time.time() > deadline or self.proc.poll() is not None:
                raise SystemExit("the %s script did not start:\n%s" % (kind, open(log.name).read()))
            time.sleep(0.1)
        self.keys = []  # pass keys not handed out yet, from issues asked for by KEYS_ADDRESS
        self.used = []

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    def fresh_key(self):
        if not self.keys:
            reply = exchange(self.port, b"GET /pagequill/?type=passkey&now=1 HTTP/1.1\r\nHost: x\r\n"
                                        b"Connection: close\r\n\r\n", source=KEYS_ADDRESS)[2]
            base = int(re.fullmatch(rb"@@(-?\d+)@@", reply).group(1))
            self.keys = [base + i for i in range(1, 1001)]
        key = self.keys.pop(0)
        self.used.append(key)
        return key

    def snapshot(self):
        """What is on disk: every file of the site and of the backups (a revision's name with
        its time left out, as the two scripts write at different moments)."""
        out = {}
        for label, folder in (("site", self.root), ("backups", self.backups)):
            for d, _, files in os.walk(folder):
                for n in files:
                    path = os.path.join(d, n)
                    rel = label + "/" + os.path.relpath(path, folder)
                    if rel == "site/pagequill/index.php":
                        continue
                    if label == "backups":
                        rel = REVISION_ID.sub("REV", rel) if REVISION_ID.search(rel) else rel
                    with open(path, "rb") as f:
                        digest = hashlib.md5(f.read()).hexdigest()[:12]
                    out.setdefault(rel, []).append(digest)
        return {k: tuple(sorted(v)) for k, v in out.items()}

    def revision(self, page, index):
        """The id of a page's index-th newest revision on this server, or a made-up one."""
        folder = os.path.join(self.backups, os.path.dirname(page))
        prefix = os.path.basename(page) + "."
        ids = []
        if os.path.isdir(folder):
            ids = [n[len(prefix):] for n in os.listdir(folder)
                   if n.startswith(prefix) and REVISION_ID.fullmatch(n[len(prefix):])]
        ids.sort(key=lambda i: (i[:15], int(i[16:] or 1)), reverse=True)
        return ids[index] if index < len(ids) else "20200101-000000"


def php_literal(v):
    if isinstance(v, int):
        return str(v)
    return "'" + v.replace("\\", "\\\\").replace("'", "\\'") + "'"


def exchange(port, request, source="127.0.0.1"):
    """Sends raw bytes; (status or None when no reply came, headers, body)."""
    with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT, source_address=(source, 0)) as s:
        try:
            s.sendall(request)
        except OSError:
            pass  # refused before the end of the body: the reply may still be there
        data = b""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            try:
                chunk = s.recv(65536)
            except (ConnectionResetError, socket.timeout):
                break
            if not chunk:
                break
            data += chunk
            head, sep, body = data.partition(b"\r\n\r\n")
            m = re.search(rb"\r\ncontent-length: *(\d+)", head, re.I)
            if sep and m and len(body) >= int(m.group(1)):
                break
    head, sep, body = data.partition(b"\r\n\r\n")
    m = re.match(rb"HTTP/1\.[01] (\d{3})", head)
    if not m:
        return None, b"", b""
    if re.search(rb"\r\ntransfer-encoding: *chunked", head, re.I):
        body = dechunk(body)
    return int(m.group(1)), head, body


def dechunk(body):
    out = b""
    while body:
        size_line, _, rest = body.partition(b"\r\n")
        try:
            size = int(size_line.split(b";")[0], 16)
        except ValueError:
            break
        if size == 0:
            break
        out += rest[:size]
        body = rest[size + 2:]
    return out


# ---- requests -------------------------------------------------------------------------------------
class Request:
    """A request to build for each server: placeholders are filled in per server (a fresh pass
    key and its hash, a used key, a revision id)."""

    def __init__(self, method="POST", path="/pagequill/", fields=(), query=None, content_type=
                 "application/x-www-form-urlencoded", raw_body=None, source="127.0.0.1", note="", chunked=False):
        self.method, self.path, self.query = method, path, query
        self.fields = list(fields)  # (name, value) with values str, bytes or placeholders
        self.content_type, self.raw_body, self.source, self.note = content_type, raw_body, source, note
        self.chunked = chunked  # the body sent without a length

    def build(self, script):
        keys = {}

        def value(v):
            if isinstance(v, tuple):
                what = v[0]
                if what in ("key", "usedkey", "hash", "wronghash"):
                    slot = v[1] if len(v) > 1 else 0
                    if slot not in keys:
                        keys[slot] = (script.used[-1] if what == "usedkey" and script.used
                                      else script.fresh_key())
                    k = str(keys[slot])
                    if what == "hash":
                        return hashlib.md5(protocol_bytes(PASSWORD) + k.encode()).hexdigest().encode()
                    if what == "wronghash":
                        return hashlib.md5(b"guess" + k.encode()).hexdigest().encode()
                    return k.encode()
                if what == "usedkey":
                    return str(script.used[-1] if script.used else 1).encode()
                if what == "revision":
                    return script.revision(v[1], v[2]).encode()
                if what == "md5":
                    return hashlib.md5(v[1]).hexdigest().encode()
                if what == "pagemd5":
                    path = os.path.join(script.root, v[1])
                    return hashlib.md5(open(path, "rb").read() if os.path.isfile(path) else b"").hexdigest().encode()
                raise ValueError(v)
            return v.encode("utf-8") if isinstance(v, str) else v

        def encode(b):
            return urllib.parse.quote_from_bytes(b, safe="").encode()
        parts = []
        for item in self.fields:
            if item[0] == "raw":  # a pair sent exactly as given
                parts.append(value(item[1]))
            else:
                parts.append(encode(value(item[0])) + b"=" + encode(value(item[1])))
        body = self.raw_body if self.raw_body is not None else b"&".join(parts)
        target = self.path.encode("latin-1") if isinstance(self.path, str) else self.path
        if self.query is not None:
            target += b"?" + (self.query if isinstance(self.query, bytes) else self.query.encode())
        head = self.method.encode() + b" " + target + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        if self.method in ("POST", "PUT", "PATCH") or self.raw_body is not None:
            if self.content_type is not None:
                head += b"Content-Type: " + self.content_type.encode() + b"\r\n"
            if self.chunked:
                head += b"Transfer-Encoding: chunked\r\n"
                body = b"".join(b"%x\r\n" % len(body[i:i + 5000]) + body[i:i + 5000] + b"\r\n"
                               for i in range(0, len(body), 5000)) + b"0\r\n\r\n"
            else:
                head += b"Content-Length: %d\r\n" % len(body)
        else:
            body = b""
        return head + b"\r\n" + body

    def describe(self):
        shown = []
        for item in self.fields:
            text = repr(item[1] if item[0] == "raw" else item)
            shown.append(text if len(text) < 80 else text[:77] + "...")
        return "%s%s %r%s [%s] %s %s" % (self.method, " chunked" if self.chunked else "", self.path, "" if self.query is None else "?" + repr(self.query)[:100],
                                        self.content_type, ", ".join(shown), self.note)


def raw_byte_in_target(request):
    target = (request.path if isinstance(request.path, bytes) else request.path.encode("latin-1")) + \
        (request.query if isinstance(request.query, bytes) else (request.query or "").encode("latin-1"))
    return any(c <= 0x20 or c >= 0x7F for c in target)


def outcome(status, body):
    """The class of a reply: its status class and its marker."""
    if status is None:
        return ("no reply", "")
    cls = "%dxx" % (status // 100)
    if body.startswith(b"@@"):
        m = re.match(rb"@@(.*?)@@", body, re.S)
        word = (m.group(1) if m else body[:40]).decode("latin-1")
        if word == "ok" or re.fullmatch(r"-?\d+", word):
            word = "ok" if word == "ok" else "KEY"
        return (cls, word)
    return (cls, "page " + hashlib.md5(body).hexdigest()[:8] if status == 200 else "")


def diff(before, after):
    changed = {}
    for k in set(before) | set(after):
        if before.get(k) != after.get(k):
            changed[k] = (before.get(k), after.get(k))
    return changed


def send(script, request):
    before = script.snapshot()
    status, _, body = exchange(script.port, request.build(script), source=request.source)
    return outcome(status, body), diff(before, script.snapshot())


# ---- the corpus: requests that once set the two scripts apart ----------------------------------
def proof(slot=0):
    return [("passkey", ("key", slot)), ("hash", ("hash", slot))]


def publish(file="a.htm", html=b"<p>new</p>", extra=()):
    return proof() + [("file", file), ("html", html)] + list(extra)


def corpus():
    R = Request
    out = []
    for action in ("publish", "", "store", "Revisions", "revisions ", "bogus"):
        out.append(R(fields=proof() + [("action", action), ("file", "a.htm"), ("html", b"NEW")], note="unknown action"))
    # Pages whose names extend each other: four publications of a.htm keep 3 revisions of it
    # and never touch the other page's.
    out.append(R(fields=publish("a.htm.20240101-000000.htm", b"<p>other 2</p>")))
    for i in range(4):
        out.append(R(fields=publish("a.htm", b"<p>a %d</p>" % i)))
    out.append(R(fields=proof() + [("action", "revisions"), ("file", "a.htm")]))
    out.append(R(fields=proof() + [("action", "restore"), ("file", "a.htm"), ("revision", ("revision", "a.htm", 2))]))
    out.append(R(fields=proof() + [("action", "fetch"), ("file", "a.htm.20240101-000000.htm"),
                                   ("revision", ("revision", "a.htm.20240101-000000.htm", 0))]))
    # Fields twice.
    out.append(R(fields=publish("a.htm") + [("file", "index.htm")], note="file twice"))
    out.append(R(fields=[("passkey", ("key", 0)), ("passkey", ("key", 1))] + publish()[1:], note="passkey twice"))
    out.append(R(method="GET", query="type=check&type=version", note="type twice"))
    # A field missing: never spends a key nor counts as a wrong password.
    out.append(R(fields=[("passkey", ("key", 0)), ("hash", ("wronghash", 0)), ("file", "a.htm")]))
    out.append(R(fields=[("passkey", ("key", 0)), ("hash", ("hash", 0)), ("html", "x")]))
    out.append(R(fields=publish(), note="after the missing fields: a fresh key still works"))
    out.append(R(method="GET", query="type=verify&passkey=1", note="verify without hash"))
    out.append(R(fields=[("type", "verify"), ("passkey", ("key", 0))]))
    # A malformed escape.
    out.append(R(fields=publish("a.htm") + [("raw", b"html=50%off")], note="malformed escape (and html twice)"))
    out.append(R(fields=proof() + [("file", "a.htm"), ("raw", b"html=50%off")]))
    out.append(R(fields=proof() + [("file", "a.htm"), ("raw", b"ht%zzml=1")]))
    out.append(R(method="GET", query="type=check&now=%zz"))
    # Media types.
    for ct in ("Application/X-WWW-Form-Urlencoded", "application/x-www-form-urlencoded; charset=UTF-8",
               None, "text/plain", "application/json", "multipart/form-data; boundary=x"):
        out.append(R(fields=publish("a.htm", b"<p>typed</p>"), content_type=ct))
    boundary = b"pqdiff"
    multi = b"".join(b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"" + n + b"\"" +
                     (b"; filename=\"x.htm\"" if n == b"html" else b"") + b"\r\n\r\n" + v + b"\r\n"
                     for n, v in ((b"passkey", b"1"), (b"hash", b"0" * 32), (b"file", b"a.htm"), (b"html", b"x")))
    out.append(R(raw_body=multi + b"--" + boundary + b"--\r\n", content_type="multipart/form-data; boundary=pqdiff",
                 note="multipart part with a filename"))
    # Bodies sent without a length.
    out.append(R(fields=publish("a.htm", b"<p>chunked</p>"), chunked=True))
    out.append(R(fields=publish("a.htm", b"y" * (MAX_BODY + 10)), chunked=True, note="too large, chunked"))
    # The script's own folder.
    for f in ("pagequill/new.htm", "pagequill/kept.htm", "PageQuill/new.htm", "pagequill/index.php"):
        out.append(R(fields=publish(f)))
    # type=version; methods.
    out.append(R(method="GET", query="type=version"))
    out.append(R(fields=[("type", "version")]))
    for m in ("PUT", "DELETE", "PATCH", "OPTIONS", "HEAD"):
        out.append(R(method=m, query="type=passkey"))
        out.append(R(method=m, path="/a.htm", query=None))
    out.append(R(method="POST", path="/a.htm", fields=publish()))
    # Field names PHP would rewrite.
    for name in ("pass.key", "pass key", "passkey[", "passkey[]", "pass\0key", " passkey", "passkey\0x"):
        out.append(R(fields=[(name, ("key", 0))] + publish()[1:], note="name %r" % name))
    out.append(R(fields=[("html", b"x" * 70000)] + publish()[:3], note="pass key after 64 KiB"))
    out.append(R(method="GET", query="type=check&x=" + "a" * 70000, note="70 KB query"))
    out.append(R(method="GET", query="type=check&x=" + "a" * 9000, note="9 KB query"))
    # router.php's corners.
    out.append(R(method="GET", path="/pagequill/index.php", query="type=check"))
    out.append(R(method="GET", path="/pagequill", query="type=check"))
    out.append(R(method="GET", path="/pagequill/kept.htm"))
    out.append(R(method="GET", path="//a.htm"))
    out.append(R(method="GET", path="/sub"))
    out.append(R(method="GET", path="/sub/"))
    out.append(R(method="GET", path="/.hidden.htm"))
    out.append(R(method="GET", path="/a%2ehtm"))
    out.append(R(method="GET", path=b"/a\xe9.htm", note="a raw byte beyond ASCII"))
    out.append(R(method="GET", path="/pagequill/", query=b"type=check&x=\xe9"))
    # htmlmd5: right, upper case, wrong (a page cut short), absent (old programs).
    out.append(R(fields=publish("a.htm", b"<p>whole</p>", [("htmlmd5", ("md5", b"<p>whole</p>"))])))
    out.append(R(fields=publish("a.htm", b"<p>WHOLE</p>", [("htmlmd5", hashlib.md5(b"<p>WHOLE</p>").hexdigest().upper())])))
    out.append(R(fields=publish("a.htm", b"<p>cut", [("htmlmd5", ("md5", b"<p>cut short</p>"))])))
    out.append(R(fields=publish("a.htm", b"<p>x</p>", [("htmlmd5", "")])))
    # The key rate: the 121st key request of a minute from one address is refused.
    for _ in range(122):
        out.append(R(method="GET", query="type=passkey&now=1", source="127.0.0.5"))
    return out


# ---- random and mutated requests ----------------------------------------------------------------
FILES = ["a.htm", "index.htm", "a.htm.20240101-000000.htm", "sub/b.html", "new.htm", "sub/new.html",
         "pagequill/new.htm", "PageQuill/x.htm", "../x.htm", "sub/../a.htm", "", ".hidden.htm", "a.php",
         "a%2ehtm", "nofolder/x.htm", "sub", "a.htm/", "new%20page.htm", "%zz.htm", "A.HTM"]
ACTIONS = [None] * 8 + ["revisions", "restore", "fetch"] * 2 + ["", "store", "Revisions", "revisions ", "x"]
CONTENT_TYPES = ["application/x-www-form-urlencoded"] * 30 + [
    "Application/X-WWW-Form-Urlencoded", "application/x-www-form-urlencoded;charset=utf-8", None,
    "text/plain", "application/json", "multipart/form-data; boundary=b", "application/x-www-form-urlencodedx"]
NAMES = ["passkey", "hash", "file", "html", "base", "action", "revision", "type", "htmlmd5", "now",
         "pass.key", "pass key", "passkey[", "html[]", " file", "file\0", "x", "HTML", "a+b", "%70asskey"]


def random_html(rng):
    pieces = [b"<p>", b"</p>", b"@@", b"caf\xc3\xa9", b"\xe9", b"&amp;", b"%", b"+", b"=", b"&", b"\0",
              b"\r\n", b"text", b"<html>", b" "]
    return b"".join(rng.choice(pieces) for _ in range(rng.randrange(0, 12)))


def random_request(rng):
    r = rng.random()
    if r < 0.12:
        # A GET of the script, sometimes mangled.
        types = ["check", "passkey", "version", "email", "verify", "nonsense", "", "CHECK"]
        pairs = ["type=" + rng.choice(types), "now=%d" % rng.randrange(10 ** 6)]
        if rng.random() < 0.3:
            pairs.append(rng.choice(["passkey=1", "hash=" + "0" * 32, "type=check", "now=%zz", "x=%4", "x", "=1",
                                     "&", "a+b=c"]))
        rng.shuffle(pairs)
        path = rng.choice(["/pagequill/"] * 6 + ["/pagequill", "/pagequill/index.php"])
        return Request(method=rng.choice(["GET"] * 9 + ["PUT", "DELETE", "HEAD"]), path=path, query="&".join(pairs))
    if r < 0.18:
        # The site's own files.
        path = rng.choice(["/", "/a.htm", "//a.htm", "/sub/", "/sub", "/sub/b.html", "/.hidden.htm", "/pagequill/kept.htm",
                           "/pagequill/", "/nothing.htm", "/a.htm.20240101-000000.htm", "/%61.htm", "/sub/../a.htm",
                           "/pagequill/index.php"])
        return Request(method=rng.choice(["GET"] * 6 + ["POST", "PUT", "DELETE"]), path=path,
                       query=rng.choice([None, None, "x=1"]),
                       fields=[("x", "1")])
    # A post: a valid one of some kind, then mutated.
    action = rng.choice(ACTIONS)
    file = rng.choice(FILES[:6]) if rng.random() < 0.7 else rng.choice(FILES)
    fields = proof()
    if rng.random() < 0.07:
        fields += [("type", rng.choice(["verify", "verify", "check", "version", ""]))]
    if action is not None:
        fields += [("action", action), ("file", file)]
        if action in ("restore", "fetch") or rng.random() < 0.1:
            # Ids of this page's own revisions: another page's could match by its time alone.
            fields.append(("revision", ("revision", file, rng.randrange(4)) if rng.random() < 0.8
                           else rng.choice(["../../etc/passwd", "20240101-000000", "", "20240101-000000-0"])))
    else:
        html = random_html(rng)
        fields += [("file", file), ("html", html)]
        if rng.random() < 0.3:
            fields.append(("base", rng.choice([("pagemd5", file), ("pagemd5", file), "0" * 32, "", "x"])))
        if rng.random() < 0.4:
            fields.append(("htmlmd5", rng.choice([("md5", html), ("md5", html), ("md5", html + b"x"), "",
                                                  hashlib.md5(html).hexdigest().upper()])))
    request = Request(fields=fields, content_type=rng.choice(CONTENT_TYPES), chunked=rng.random() < 0.1)
    for _ in range(rng.choice([0, 0, 1, 1, 2, 3])):
        mutate(rng, request)
    return request


def mutate(rng, request):
    f = request.fields
    m = rng.randrange(11)
    if m == 0 and f:  # a field missing
        del f[rng.randrange(len(f))]
    elif m == 1 and f:  # a field twice
        name, value = rng.choice(f)
        if name != "raw":
            f.insert(rng.randrange(len(f) + 1), (name, rng.choice([value, "other", b""])))
    elif m == 2:  # a wrong password, a used key, a key that is no number
        choice = rng.randrange(4)
        for i, (name, value) in enumerate(f):
            if name == "hash" and choice == 0:
                f[i] = ("hash", ("wronghash", 0))
            elif name == "passkey" and choice == 1:
                f[i] = ("passkey", ("usedkey",))
            elif name == "passkey" and choice == 2:
                f[i] = ("passkey", rng.choice(["abc", "", "+1", "99999", "-0"]))
            elif name == "hash" and choice == 3:
                f[i] = ("hash", rng.choice(["", "0" * 32, "x"]))
    elif m == 3 and f:  # a malformed escape, sent as is
        i = rng.randrange(len(f))
        bad = rng.choice([b"%zz", b"%4", b"%", b"%%41", b"%4g"])
        name = f[i][0] if f[i][0] != "raw" else "x"
        f[i] = ("raw", (name.encode("latin-1", "replace") if isinstance(name, str) else b"x") + b"=a" + bad)
    elif m == 4 and f:  # a renamed field
        i = rng.randrange(len(f))
        if f[i][0] != "raw":
            f[i] = (rng.choice(NAMES), f[i][1])
    elif m == 5:  # fields in another order
        rng.shuffle(f)
    elif m == 6:  # an unknown field, or an empty pair
        f.insert(rng.randrange(len(f) + 1), rng.choice([("x", "1"), ("now", "5"), ("raw", b""), ("raw", b"flag"),
                                                       ("raw", b"=v"), ("device", "abc")]))
    elif m == 7:  # another action
        f.append(("action", rng.choice([x for x in ACTIONS if x is not None])))
    elif m == 8:  # another method or address
        request.method = rng.choice(["PUT", "DELETE", "PATCH", "OPTIONS", "GET"])
        request.path = rng.choice(["/pagequill/", "/pagequill", "/pagequill/index.php"])
    elif m == 9:  # many fields
        f.extend(("f%d" % i, "v") for i in range(rng.randrange(10, 20)))
    elif m == 10:  # a large page, sometimes before the pass key
        big = ("html", b"<p>" + b"y" * rng.choice([40000, 70000, MAX_BODY + 10]) + b"</p>")
        f.insert(0 if rng.random() < 0.5 else len(f), big)


# ---- the run ---------------------------------------------------------------------------------------
def main():
    p = argparse.ArgumentParser()
    p.add_argument("source")
    p.add_argument("bin_dir")
    p.add_argument("--requests", type=int, default=2000)
    p.add_argument("--start", type=int, help="the random generator's starting number (printed by each run)")
    p.add_argument("--keep", action="store_true", help="keep the folders for a look afterwards")
    p.add_argument("--slow", action="store_true", help="show requests slower than half a second")
    a = p.parse_args()
    if not shutil.which("php"):
        print("php is not installed (scripts/setup.sh installs php-cli)")
        return 77
    start = a.start if a.start is not None else random.SystemRandom().randrange(10 ** 9)
    print("random generator's starting number: %d (replay: --start %d)" % (start, start), flush=True)
    top = tempfile.mkdtemp(prefix="pq-differential-")
    scripts = []
    began = time.time()
    try:
        scripts = [Script("reference", top, a.source, a.bin_dir), Script("php", top, a.source, a.bin_dir)]
        disagreements = 0

        def compare(what, request):
            nonlocal disagreements
            began_one = time.time()
            results = [send(s, request) for s in scripts]
            if a.slow and time.time() - began_one > 0.5:
                print("slow (%.1f s): %s %r" % (time.time() - began_one, request.describe(), results))
            if raw_byte_in_target(request) and results[1][0] == ("no reply", "") and results[0][0] == ("4xx", ""):
                # PHP's built-in server closes such a connection before router.php sees it.
                results[1] = results[0]
            if results[0] != results[1]:
                disagreements += 1
                if disagreements <= 25:
                    print("DISAGREE %s: %s\n  reference: %r\n  php:       %r" % (what, request.describe(),
                                                                               results[0], results[1]), flush=True)
            return results[0]

        for i, request in enumerate(corpus()):
            compare("corpus %d" % i, request)
        corpus_done = disagreements
        print("corpus: %d requests, %d disagreements (%.0f s)" % (len(corpus()), corpus_done, time.time() - began),
              flush=True)
        rng = random.Random(start)
        kinds = {}
        for i in range(a.requests):
            out = compare("request %d" % i, random_request(rng))
            kinds[out[0][1][:40]] = kinds.get(out[0][1][:40], 0) + 1
        print("random: %d requests, %d disagreements (%.0f s in all)" % (
            a.requests, disagreements - corpus_done, time.time() - began))
        print("outcomes seen: " + ", ".join("%s %d" % (repr(k)[1:-1] or "-", n) for k, n in sorted(kinds.items(), key=lambda e: -e[1])))
        if disagreements:
            print("FAILED: %d disagreements; replay with --start %d" % (disagreements, start))
        return 1 if disagreements else 0
    finally:
        for s in scripts:
            s.close()
        if a.keep:
            print("folders kept in " + top)
        else:
            shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
