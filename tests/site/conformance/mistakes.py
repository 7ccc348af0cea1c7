"""A designer's set-up mistakes, each a case against a site script: the script's reply and
`pqtool check-site` must name the cause and what to do. run_conformance.py runs them after the
suite, on a rig that knows how to break and mend its own set-up:

  reference   pagequill-site, started for each case (as `nobody` where a case needs a user
              who may not write)
  php         index.php under PHP's built-in server (as root: no permission cases)
  php-apache  index.php under Apache with mod_php, PHP running as www-data and the files
              belonging to the designer (`nobody`), so the permission cases are real

A mistake that cannot be made with a script is skipped with the reason."""
import os
import re
import shutil
import subprocess
import urllib.error
import urllib.request

from conformance import Skip

TIMEOUT = 20


def fetch(url):
    """(status, body) of a GET, error statuses included."""
    try:
        with urllib.request.urlopen(url, timeout=TIMEOUT) as r:
            return r.status, r.read().decode("latin-1")
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode("latin-1")


def expect(text, *words, what=""):
    for w in words:
        assert w in text, "%s: expected %r in:\n%s" % (what, w, text)


class Rig:
    """What the cases need of a running script; each kind fills in its own way."""
    kind = ""
    real_users = False   # PHP runs as a user other than the files' owner
    php_user = None

    def __init__(self, bin_dir):
        self.pqtool = os.path.join(bin_dir, "pqtool")

    def check(self):
        return fetch(self.url + "/pagequill/?type=check&now=1")

    def check_site(self):
        """pqtool check-site: its whole output and exit status."""
        if not os.path.exists(self.pqtool):
            raise Skip("pqtool is not built")
        r = subprocess.run([self.pqtool, "check-site", self.url + "/"], capture_output=True, text=True,
                           timeout=60)
        return r.stdout + r.stderr, r.returncode

    def refused_everywhere(self, words, verdict="reports a problem with its set-up", what=""):
        """The check is refused with the words, and check-site says so in the script's words."""
        status, reply = self.check()
        assert status == 200, (what, status, reply)
        expect(reply, *words, what=what + " (check reply)")
        assert not reply.startswith("@@ok@@"), reply
        out, rc = self.check_site()
        assert rc == 1, (what, rc, out)
        expect(out, "Set up:", "no. The site script says: ", *words, what=what + " (check-site)")
        expect(out, "Not ready to publish: the site script " + verdict, what=what + " (check-site)")
        return reply, out


class Cases:
    def __init__(self, rig, suite):
        self.r = rig
        self.suite = suite
        self.table = []  # (mistake, reply, check-site) for the report

    def note(self, mistake, reply, out):
        self.table.append((mistake, reply.strip()[:400], out.strip()))

    # ---- 1: the configuration cannot be read by PHP --------------------------------------
    def unreadable_configuration(self):
        r = self.r
        if r.kind == "reference":
            out = r.start_fails(password_mode=0o600, as_user="nobody")
            expect(out, "cannot read the password file", "Permission denied",
                   "pagequill-site runs as user nobody", "belongs to user root", what="password file")
            self.note("1 configuration unreadable", out, "(does not start: nothing answers)")
            return
        if not r.real_users:
            raise Skip("PHP runs as the files' owner (root) here; the Apache run has two users")
        mode = os.stat(r.config).st_mode & 0o7777
        os.chmod(r.config, 0o600)
        try:
            reply, out = r.refused_everywhere(
                ["its configuration file %s exists, but PHP, running as user %s, cannot read it" % (r.config, r.php_user),
                 "belongs to user %s" % r.designer, "Let that user read it without letting everyone: chmod 640 %s" % r.config],
                what="chmod 600")
            self.note("1 configuration unreadable (chmod 600)", reply, out)
        finally:
            os.chmod(r.config, mode)

    # ---- 2: PHP not enabled for /pagequill/ ------------------------------------------------
    def script_sent_as_text(self):
        r = self.r
        if r.kind != "php-apache":
            raise Skip({"reference": "a program: no server can send it as text",
                        "php": "PHP's built-in server always runs PHP; the Apache run turns it off"}[r.kind])
        r.restart(php_off=["pagequill"])
        try:
            status, reply = r.check()
            assert reply.startswith("<?php") and "@@ok@@" in reply, reply[:200]
            out, rc = r.check_site()
            assert rc == 1, out
            expect(out, "Set up:", "sent the site script's source code instead of running it",
                   "PHP is not enabled for the folder /pagequill/", "holds no password",
                   "Not ready to publish: the web server does not run the site script", what="source")
            assert "Link texts" not in out, out
            self.note("2 PHP not enabled for /pagequill/", reply[:60] + "...", out)
        finally:
            r.restart(php_off=[])

    # ---- 3: folders the script cannot write ------------------------------------------------
    def folders_not_writable(self):
        r = self.r
        if r.kind == "reference":
            return self.reference_folders()
        if not r.real_users:
            raise Skip("PHP runs as root here, who may write anywhere; the Apache run has two users")
        for label, folder in (("the site's pages folder", r.root), ("the backup folder (backup_dir)", r.backup),
                              ("the state folder (state_dir)", r.state)):
            mode = os.stat(folder).st_mode & 0o7777
            os.chmod(folder, mode & ~0o020)
            try:
                reply, out = r.refused_everywhere(
                    ["cannot write in %s %s: Permission denied" % (label, folder),
                     "PHP runs as user %s" % r.php_user, "the folder belongs to user %s" % r.designer,
                     "Let PHP write there: chmod g+rwxs %s" % folder], what=label)
                self.note("3 %s not writable" % label, reply, out)
            finally:
                os.chmod(folder, mode)
        assert r.check()[1].startswith("@@ok@@"), "mended"
        # A publication into a folder the script cannot write names it too.
        sub = os.path.join(r.root, "locked")
        os.mkdir(sub)
        shutil.chown(sub, r.designer, r.designer_group)
        os.chmod(sub, 0o755)
        try:
            reply = self.suite.s.publish("locked/page.htm", b"<p>x</p>")
            expect(reply, "Cannot write the page on the server: The site script cannot write in the folder " + sub,
                   "PHP runs as user " + r.php_user, what="publication")
            self.note("3 publication into a folder PHP may not write", reply, "")
        finally:
            shutil.rmtree(sub)

    def reference_folders(self):
        r = self.r
        # The site and its backups belong to root; the server runs as nobody.
        reply, out = r.served_as_nobody(site_owner="root", backup_owner="nobody")
        expect(reply, "cannot write in the site's pages folder", "Permission denied",
               "pagequill-site runs as user nobody", "the folder belongs to user root", what="pages")
        expect(out, "no. The site script says: The site script cannot write in the site's pages folder")
        self.note("3 pages folder not writable", reply, out)
        reply, out = r.served_as_nobody(site_owner="nobody", backup_owner="root")
        expect(reply, "cannot write in the backup folder (--backup-dir)", "runs as user nobody", what="backups")
        expect(out, "no. The site script says: The site script cannot write in the backup folder")
        self.note("3 backup folder not writable", reply, out)
        self.note("3 state folder not writable", "(none: pass keys and counts live in memory)", "")
        reply = r.publish_as_nobody_into_locked_folder()
        expect(reply, "Cannot write the page on the server: The site script cannot write in the folder",
               "runs as user nobody", what="publication")
        self.note("3 publication into a folder the server may not write", reply, "")

    # ---- 4: the template's password, an empty or short one --------------------------------
    def weak_passwords(self):
        r = self.r
        if r.kind == "reference":
            out = r.start_fails(password="")
            expect(out, "no password", what="empty password")
            self.note("4 empty password", out, "(does not start: nothing answers)")
            warning = r.start_warns(password="short")
            expect(warning, "shorter than 8 characters", what="short password")
            self.note("4 short password", warning + " (a warning: the demo's password is 'demo')", "")
            return
        for password, words in (("change me", "the password is still the template's 'change me'"),
                                ("", "no password in the configuration file"),
                                ("seven 7", "the password is shorter than 8 characters")):
            with r.config_changed(password=password):
                reply, out = r.refused_everywhere(
                    [words, "Set 'password' in pagequill-config.php to one of at least 8 characters"],
                    what="password %r" % password)
                self.note("4 password %r" % password, reply, out)
        # Eight characters beyond ASCII count as eight.
        with r.config_changed(password="\u00e9" * 8):
            assert r.check()[1].startswith("@@ok@@")

    # ---- 5: the configuration or a folder of the script not found ---------------------------
    def configuration_not_found(self):
        r = self.r
        if r.kind == "reference":
            out = r.start_fails(password_file="/nonexistent/pagequill-password")
            expect(out, "cannot read the password file /nonexistent/pagequill-password: No such file or directory")
            self.note("5 password file not found", out, "(does not start)")
            out = r.start_fails(backup_dir="/dev/null/backups")
            expect(out, "the backup folder /dev/null/backups cannot be created: Not a directory")
            self.note("5 backup folder cannot be made", out, "(does not start)")
            return
        moved = r.config + ".away"
        os.rename(r.config, moved)
        try:
            reply, out = r.refused_everywhere(
                ["no configuration file at %s" % r.config, "the folder above the site folder %s" % r.root,
                 "PQ_CONFIG_FILE"], what="configuration moved away")
            self.note("5 configuration not found", reply, out)
        finally:
            os.rename(moved, r.config)
        allowed = r.root + "/" + r.basedir_extra
        r.restart(php_admin={"open_basedir": allowed})
        try:
            reply, out = r.refused_everywhere(
                ["PHP's open_basedir setting (%s) keeps it out of %s" % (allowed, os.path.dirname(r.config)),
                 "PHP says: realpath(): open_basedir restriction in effect"], what="open_basedir")
            self.note("5 open_basedir keeps the configuration out", reply, out)
        finally:
            r.restart(php_admin={})
        # A state folder that cannot be made names the path and the reason.
        if r.real_users:
            parent = os.path.join(r.top, "closed")
            os.mkdir(parent, 0o755)
            shutil.chown(parent, r.designer, r.designer_group)
            where, reason = os.path.join(parent, "state"), "Permission denied"
        else:
            where, reason = "/dev/null/state", "Not a directory"
        try:
            with r.config_changed(state_dir=where):
                reply, out = r.refused_everywhere(["cannot create its folder state_dir %s: %s" % (where, reason)],
                                                  verdict="reports a problem", what="state folder")
                self.note("5 state folder cannot be made", reply, out)
        finally:
            if r.real_users:
                shutil.rmtree(os.path.join(r.top, "closed"))

    # ---- 6: a script that fails ------------------------------------------------------------
    def failing_script(self):
        r = self.r
        if r.kind == "reference":
            out, rc = r.check_site_of_nothing()
            assert rc == 1, out
            expect(out, "Reached:", "no. The website did not answer",
                   "Not ready to publish: the site script could not be reached.")
            self.note("6 the server is not running", "(no answer)", out)
            return
        r.restart(php_admin={"disable_functions": "flock"})
        try:
            reply, out = r.refused_everywhere(
                ["PHP has these functions turned off (disable_functions): flock"], verdict="reports a problem",
                what="flock turned off")
            status, key = fetch(r.url + "/pagequill/?type=passkey&now=1")
            assert status == 500, (status, key)
            expect(key, "@@The site script failed: Call to undefined function flock() (turned off by disable_functions?)@@")
            self.note("6 flock turned off (disable_functions)", reply, out)
        finally:
            r.restart(php_admin={})
        # An upload cut short: a PHP parse error, an HTTP 500 with nothing of the script's.
        script = os.path.join(r.root, "pagequill", "index.php")
        whole = open(script, "rb").read()
        with open(script, "wb") as f:
            f.write(whole[:len(whole) // 2])
        try:
            status, reply = r.check()
            # Hosting keeps display_errors off: an empty 500. PHP's own server shows the error.
            assert status == (500 if r.kind == "php-apache" else 200), (status, reply[:200])
            out, rc = r.check_site()
            expect(out, "no. The site script at /pagequill/ exists but failed (HTTP %d)" % status,
                   "error log says more", "Not ready to publish: the site script fails.")
            if status == 200:
                expect(out, "with a PHP error: \"Parse error: ")
            assert "no site script" not in out, out
            self.note("6 a PHP error (index.php cut short)", "HTTP %d %r" % (status, reply[:80]), out)
        finally:
            with open(script, "wb") as f:
                f.write(whole)

    def ready(self):
        r = self.r
        status, reply = r.check()
        assert reply.startswith("@@ok@@"), reply
        out, rc = r.check_site()
        assert rc == 0, out
        expect(out, "Set up:           yes", "Folders:          the site script made and removed a probe file in each of: pages,backups",
               "Ready to publish.")
        self.note("set up right", reply, out)

    def all(self):
        cases = [("mistakes: set up right", self.ready),
                 ("mistake 1: configuration unreadable", self.unreadable_configuration),
                 ("mistake 2: script sent as text", self.script_sent_as_text),
                 ("mistake 3: folders not writable", self.folders_not_writable),
                 ("mistake 4: weak passwords refused", self.weak_passwords),
                 ("mistake 5: configuration not found", self.configuration_not_found),
                 ("mistake 6: a failing script", self.failing_script)]
        for name, fn in cases:
            self.suite.run(name, fn)
        if os.environ.get("PQ_MISTAKES_TABLE"):
            with open(os.environ["PQ_MISTAKES_TABLE"], "a") as f:
                for mistake, reply, out in self.table:
                    f.write("### %s | %s\n%s\n\n%s\n\n" % (self.r.kind, mistake, reply, out))
