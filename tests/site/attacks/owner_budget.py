#!/usr/bin/python3
"""The owner publishes while strangers attack, with a device token and without one, against the
reference server, the PHP script under PHP's built-in server, and the PHP script under Apache
with mod_php; each script is started on 127.0.0.1 in a fresh folder and stopped at the end.
usage: owner_budget.py reference|php|apache SOURCE_DIR BIN_DIR CASE
Every case prints what it saw (the owner's publications stored / tried) and exits 0 when the
owner got through, 77 when the script cannot be run here (PHP or Apache missing)."""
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
PUBLICATIONS = 24
SKIP = 77


def say(text):
    print(text, flush=True)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def addresses(count, first=2):
    """count loopback addresses, 127.0.0.2 on, then 127.0.1.0 ... (all of 127/8 is this machine)."""
    out = []
    n = first
    while len(out) < count:
        b, c = divmod(n, 256)
        if c not in (0, 255):
            out.append("127.0.%d.%d" % (b, c))
        n += 1
    return out


class Script:
    """One site script on a free port of 127.0.0.1, serving a folder that outlives restarts."""

    def __init__(self, kind, source, bin_dir, settings):
        self.kind, self.source, self.bin_dir, self.settings = kind, source, bin_dir, dict(settings)
        self.top = tempfile.mkdtemp(prefix="pq-owner-")
        self.root = os.path.join(self.top, "site")
        self.backups = os.path.join(self.top, "backups")
        self.state = os.path.join(self.top, "state")
        os.makedirs(self.root)
        write(os.path.join(self.root, "page.htm"), b"<html><body><p>page</p></body></html>")
        self.proc = None
        self.port = free_port()
        self.log = os.path.join(self.top, "server.log")
        if kind != "reference":
            os.makedirs(os.path.join(self.root, "pagequill"))
            shutil.copy(os.path.join(source, "site-script/php/index.php"),
                        os.path.join(self.root, "pagequill/index.php"))
        self.start()

    # ---- starting and stopping ----
    def write_php_config(self, extra=None):
        settings = dict(self.settings, password=PASSWORD, flags="YNY", backup_dir=self.backups,
                        state_dir=self.state, **(extra or {}))
        lines = []
        for k, v in settings.items():
            if isinstance(v, bool):
                v = "true" if v else "false"
            elif isinstance(v, int):
                v = str(v)
            else:
                v = "'" + v.replace("\\", "\\\\").replace("'", "\\'") + "'"
            lines.append("    '%s' => %s,\n" % (k, v))
        config = os.path.join(self.top, "pagequill-config.php")
        write(config, ("<?php\nreturn [\n" + "".join(lines) + "];\n").encode())
        os.chmod(config, 0o600)
        if self.kind == "apache":
            subprocess.run(["chown", "-R", "www-data:www-data", self.top], check=True)

    def start(self, revoke=None):
        log = open(self.log, "a")
        if self.kind == "reference":
            cmd = [os.path.join(self.bin_dir, "pagequill-site"), "--root", self.root, "--port", str(self.port),
                   "--backup-dir", self.backups, "--state-dir", self.state]
            for k, v in self.settings.items():
                cmd += ["--" + k.replace("_", "-"), str(v)]
            if revoke:
                cmd += ["--revoke-devices", "all"]
            self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=log,
                                         env=dict(os.environ, PAGEQUILL_SITE_PASSWORD=PASSWORD))
        elif self.kind == "php":
            self.write_php_config({"revoke_devices": True} if revoke else None)
            cmd = ["php", "-n", "-d", "display_errors=stderr", "-S", "127.0.0.1:%d" % self.port, "-t", self.root,
                   os.path.join(self.source, "site-script/php/router.php")]
            self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=log,
                                         env=dict(os.environ, PHP_CLI_SERVER_WORKERS="4"))
        else:
            self.write_php_config({"revoke_devices": True} if revoke else None)
            self.proc = start_apache(self.top, self.root, self.port, log)
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.proc.poll() is not None:
                break
            try:
                if self.request("GET", "/pagequill/?type=check&now=1", timeout=2)[1].startswith("@@ok@@"):
                    return
            except OSError:
                pass
            time.sleep(0.1)
        self.stop()
        raise AssertionError("the %s script did not start:\n%s" % (self.kind, open(self.log).read()[-3000:]))

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.proc = None

    def restart(self, revoke=False):
        self.stop()
        time.sleep(0.2)
        self.start(revoke)

    def close(self):
        self.stop()
        shutil.rmtree(self.top, ignore_errors=True)

    # ---- the protocol ----
    def request(self, method, path, body=None, source="127.0.0.1", timeout=TIMEOUT):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout, source_address=(source, 0))
        try:
            headers = {"Content-Type": "application/x-www-form-urlencoded"} if body is not None else {}
            conn.request(method, path, body, headers)
            r = conn.getresponse()
            return r.status, r.read().decode("latin-1")
        finally:
            conn.close()

    def passkey_reply(self, source="127.0.0.1", device=None):
        query = "/pagequill/?type=passkey&now=1" + ("&device=" + device if device else "")
        return self.request("GET", query, source=source)[1]

    def passkey(self, source="127.0.0.1", device=None):
        m = re.fullmatch(r"@@(-?\d+)@@", self.passkey_reply(source, device))
        return int(m.group(1)) if m else None

    def enrol(self, device=None, source="127.0.0.1"):
        """type=device with a fresh key: the token, or None."""
        key = self.passkey(source, device)
        if key is None:
            return None
        query = "/pagequill/?type=device&passkey=%d&hash=%s" % (key + 1, proof(PASSWORD, key + 1))
        reply = self.request("GET", query + ("&device=" + device if device else ""), source=source)[1]
        m = re.fullmatch(r"@@ok@@([A-Za-z0-9_-]{22,})@@", reply)
        return m.group(1) if m else None

    def post(self, key, password, html, device=None, source="127.0.0.1"):
        body = b"" if not device else b"device=" + device.encode() + b"&"
        body += b"passkey=%d&hash=%s&file=page.htm&html=" % (key, proof(password, key).encode()) + html
        return self.request("POST", "/pagequill/", body, source=source)[1]

    def publish(self, n, device=None, source="127.0.0.1"):
        """One publication as the program makes it: a key, then the post. The reply, or why none."""
        reply = self.passkey_reply(source, device)
        m = re.fullmatch(r"@@(-?\d+)@@", reply)
        if not m:
            return reply
        html = b"<html><body><p>version %d</p></body></html>" % n
        reply = self.post(int(m.group(1)) + 1, PASSWORD, html, device, source)
        if reply == "@@Updated@@":
            with open(os.path.join(self.root, "page.htm"), "rb") as f:
                if f.read() != html:
                    return "answered Updated, but the page holds something else"
        return reply


def proof(password, key):
    return hashlib.md5((password + str(key)).encode("latin-1")).hexdigest()


APACHE_CONF = """ServerRoot "{top}/apache"
Listen 127.0.0.1:{port}
PidFile {top}/apache/httpd.pid
ErrorLog {top}/apache/error.log
DefaultRuntimeDir {top}/apache
Mutex file:{top}/apache default
LogLevel warn
LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so
LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so
LoadModule dir_module /usr/lib/apache2/modules/mod_dir.so
LoadModule mime_module /usr/lib/apache2/modules/mod_mime.so
LoadModule php_module /usr/lib/apache2/modules/libphp8.2.so
User www-data
Group www-data
ServerName 127.0.0.1
StartServers 4
MinSpareServers 4
MaxSpareServers 16
MaxRequestWorkers 32
DocumentRoot "{root}"
TypesConfig /etc/mime.types
DirectoryIndex index.php index.htm index.html
<Directory />
    Require all denied
</Directory>
<Directory "{root}">
    Require all granted
</Directory>
<FilesMatch "^\\.ht">
    Require all denied
</FilesMatch>
<FilesMatch "\\.php$">
    SetHandler application/x-httpd-php
</FilesMatch>
"""


def apache_available():
    return (shutil.which("apache2") or os.path.exists("/usr/sbin/apache2")) and \
        os.path.exists("/usr/lib/apache2/modules/libphp8.2.so")


def start_apache(top, root, port, log):
    os.makedirs(os.path.join(top, "apache"), exist_ok=True)
    conf = os.path.join(top, "apache", "httpd.conf")
    write(conf, APACHE_CONF.format(top=top, root=root, port=port).encode())
    subprocess.run(["chown", "-R", "www-data:www-data", top], check=True)
    # In the foreground, so the test owns the process; SIGTERM stops it and its children. In a
    # session of its own: at shutdown Apache signals its whole process group, which would
    # otherwise hold this test too.
    return subprocess.Popen(["/usr/sbin/apache2", "-f", conf, "-DFOREGROUND"], stdout=subprocess.DEVNULL,
                            stderr=log, start_new_session=True, env=dict(os.environ, APACHE_RUN_DIR=os.path.join(top, "apache"),
                                                 APACHE_LOCK_DIR=os.path.join(top, "apache")))


# ---- strangers ---------------------------------------------------------------------------------
class Attack:
    """Threads that attack until stop() or the time bound, counting what they got."""

    def __init__(self, target, threads, seconds):
        self.stopped = threading.Event()
        self.lock = threading.Lock()
        self.counts = {}
        self.deadline = time.time() + seconds
        self.threads = [threading.Thread(target=self.loop, args=(target, i)) for i in range(threads)]
        for t in self.threads:
            t.start()

    def count(self, what):
        with self.lock:
            self.counts[what] = self.counts.get(what, 0) + 1

    def running(self):
        return not self.stopped.is_set() and time.time() < self.deadline

    def loop(self, target, i):
        while self.running():
            try:
                target(i, self)
            except OSError:
                self.count("no answer")

    def stop(self):
        self.stopped.set()
        for t in self.threads:
            t.join(TIMEOUT + 5)


def key_flood(script, sources):
    """Anonymous key requests, each thread walking the addresses."""
    state = {"next": 0}
    lock = threading.Lock()

    def one(i, attack):
        with lock:
            source = sources[state["next"] % len(sources)]
            state["next"] += 1
        reply = script.passkey_reply(source)
        attack.count("key" if re.fullmatch(r"@@-?\d+@@", reply) else "refused")
    return one


def rotating_guesser(script, sources):
    """Wrong passwords from a new address each time, with the keys of one issue after another."""
    state = {"next": 0, "key": None, "used": 0}
    lock = threading.Lock()

    def one(i, attack):
        with lock:
            source = sources[state["next"] % len(sources)]
            state["next"] += 1
            if state["key"] is None or state["used"] >= 200:
                state["key"], state["used"] = script.passkey(source), 0
            if state["key"] is None:
                attack.count("no key")
                time.sleep(0.05)
                return
            state["used"] += 1
            key = state["key"] + state["used"]
        reply = script.post(key, "guess%d" % key, b"<p>x</p>", source=source)
        if reply == "@@Wrong password@@":
            attack.count("checked")
        else:
            attack.count("refused unchecked")
            if "please wait" not in reply:
                with lock:
                    state["used"] = 200  # that issue is gone: take another
    return one


def owner_publishes(script, label, device=None, tries=PUBLICATIONS, bound=40.0):
    stored, replies = 0, {}
    deadline = time.time() + bound
    tried = 0
    for n in range(tries):
        if time.time() > deadline:
            break
        tried += 1
        try:
            reply = script.publish(1000 * tried + n, device)
        except OSError as e:
            reply = "no answer (%s)" % e.__class__.__name__
        if reply == "@@Updated@@":
            stored += 1
        else:
            replies[reply] = replies.get(reply, 0) + 1
        time.sleep(0.05)
    say("%s: the owner's publications stored %d / %d%s" % (
        label, stored, tries, "" if not replies else "; other replies: %r" % replies))
    return stored


# ---- the cases ---------------------------------------------------------------------------------
def flood(script):
    """1,000 addresses flood key requests while the owner publishes 24 times."""
    token = script.enrol()
    assert token, "no device token before the flood"
    attack = Attack(key_flood(script, addresses(1000)), 8, 60)
    try:
        time.sleep(3)  # the anonymous table is full long before this
        with_token = owner_publishes(script, "key flood from 1,000 addresses, owner with a device token", token)
        without = owner_publishes(script, "key flood from 1,000 addresses, owner without a token (as before)")
    finally:
        attack.stop()
    say("the flood: %r" % attack.counts)
    assert attack.counts.get("refused", 0) > 0, "the flood never filled the anonymous table"
    assert with_token == PUBLICATIONS, with_token
    return without


def guessing(script):
    """A guesser on rotating addresses while the owner publishes 24 times."""
    token = script.enrol()
    assert token, "no device token before the guessing"
    attack = Attack(rotating_guesser(script, addresses(240, first=600)), 4, 60)
    try:
        time.sleep(3)  # past the free guesses: the site now waits after every wrong one
        with_token = owner_publishes(script, "rotating guesser, owner with a device token", token)
        checked_during = attack.counts.get("checked", 0)
        without = owner_publishes(script, "rotating guesser, owner without a token (as before)", tries=8, bound=15)
    finally:
        attack.stop()
    say("the guesser: %r" % attack.counts)
    assert with_token == PUBLICATIONS, with_token
    # The owner's own publications give the guesser no fresh start.
    assert checked_during <= 30, checked_during
    return without


def restart(script):
    """Tokens survive a restart of the script, only their hashes are kept, and revoking works."""
    token = script.enrol()
    assert token, "no device token"
    script.restart()
    # An unknown token is served as anyone is (a revoked one the same, below).
    unknown = script.passkey(device="0" * 40)
    say("a key request with an unknown token: %s" % ("a key, as anonymous" if unknown is not None else "refused"))
    # The anonymous table filled by strangers: only a token the script still knows gets a key.
    attack = Attack(key_flood(script, addresses(300)), 4, 30)
    try:
        time.sleep(2)
        after_restart = owner_publishes(script, "after a restart, keys flooded, owner with its token", token, tries=4)
    finally:
        attack.stop()
    kept = b""
    for folder, _, files in os.walk(script.top):
        for name in files:
            if not name.endswith(".log"):
                with open(os.path.join(folder, name), "rb") as f:
                    kept += f.read()
    plain = token.encode() in kept
    hashed = hashlib.sha256(token.encode()).hexdigest().encode() in kept
    say("the token is kept as its hash: %s; in plain text anywhere: %s" % (hashed, plain))
    # The same token is confirmed, not replaced, while it is live.
    again = script.enrol(token)
    say("asking again with the token gives the same token: %s" % (again == token))
    time.sleep(1.1)  # the configuration saved after the token was given (PHP revokes by that time)
    script.restart(revoke=True)
    attack = Attack(key_flood(script, addresses(300)), 4, 30)
    try:
        time.sleep(2)
        revoked = script.passkey_reply(device=token)
    finally:
        attack.stop()
    say("after revoking every token, a key request with it under the same flood: %s" % revoked)
    assert after_restart == 4, after_restart
    assert hashed and not plain
    assert again == token, again
    assert unknown is not None
    assert "Too many pass keys" in revoked, revoked


def wrong_passwords(script):
    """A token's own wrong passwords slow it and, past the limit, revoke it."""
    token = script.enrol()
    assert token
    replies = []
    for n in range(8):
        key = script.passkey(device=token)
        if key is None:
            replies.append("no key")
            break
        replies.append(script.post(key + 1, "wrong", b"<p>x</p>", token))
        if replies.count("@@Wrong password@@") == 4:
            break  # the limit: the token is gone
        if "please wait" in replies[-1]:
            time.sleep(2.1)
    say("wrong passwords with a token: %r" % replies)
    # Revoked: its key requests are anonymous now, and a right password still publishes.
    key = script.passkey(device=token)
    reply = script.post(key + 1, PASSWORD, b"<p>owner</p>", token) if key is not None else "no key"
    say("the owner afterwards, with the revoked token: %s" % reply)
    fresh = script.enrol(token)
    say("a new token for it: %s" % ("yes, a different one" if fresh and fresh != token else fresh))
    assert replies.count("@@Wrong password@@") == 4, replies
    assert reply == "@@Updated@@", reply
    assert fresh and fresh != token


# Small limits keep the cases short; the key table and key lifetime are the shipped ones.
SETTINGS = {
    "flood": {},
    "guessing": {"site_max_delay": 60},
    "restart": {},
    "wrong_passwords": {"slow_after": 2, "lockout_after": 4, "lockout_seconds": 5},
}
CASES = {"flood": flood, "guessing": guessing, "restart": restart, "wrong_passwords": wrong_passwords}


def main():
    kind, source, bin_dir, case = sys.argv[1:5]
    if kind in ("php", "apache") and not shutil.which("php"):
        say("php is not installed (scripts/setup.sh installs php-cli)")
        return SKIP
    if kind == "apache" and not apache_available():
        say("Apache with mod_php is not installed (scripts/setup.sh installs apache2 and libapache2-mod-php)")
        return SKIP
    if kind == "apache" and os.geteuid() != 0:
        say("Apache is started as root here, to run its workers as www-data")
        return SKIP
    script = Script(kind, source, bin_dir, SETTINGS[case])
    try:
        CASES[case](script)
    except AssertionError as e:
        say("FAILED: %r" % (e,))
        say("server log:\n" + open(script.log).read()[-3000:])
        return 1
    finally:
        script.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
