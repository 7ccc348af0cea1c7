<?php
// Pagequill site script for PHP hosting. Upload as /pagequill/index.php; the settings live in
// pagequill-config.php outside the served folder (see the template beside this file).
declare(strict_types=1);

// Where the configuration is: '' means the folder above the site root, i.e. the folder that
// holds the site's own folder (the one with pagequill/ in it). Set a full path to override.
const PQ_CONFIG_FILE = '';

const PQ_VERSION = '1';

ini_set('display_errors', '0');
header('Content-Type: text/html');
header('Cache-Control: no-store');

// A fatal error (a function the host turned off, memory) would end the script with an empty
// HTTP 500; the designer gets its cause instead. The full message stays in the server's log.
register_shutdown_function(function (): void {
    $e = error_get_last();
    if (!is_array($e) || !in_array($e['type'], [E_ERROR, E_CORE_ERROR, E_COMPILE_ERROR, E_USER_ERROR], true)) return;
    $first = strtok((string)$e['message'], "\n");
    $what = preg_replace('/^Uncaught \w+: /', '', (string)$first);
    $what = preg_replace('/ in \/\S+:\d+$/', '', (string)$what);
    if (str_contains($what, 'undefined function')) $what .= ' (turned off by disable_functions?)';
    if (!headers_sent()) http_response_code(500);
    echo '@@The site script failed: ' . $what . '@@';
});

// Set-up refusals are answered with 200 too: many hosts replace the text of an error reply
// with their own page, and the message is what the designer needs to see.
function pq_reply(string $text, int $status = 200): void {
    http_response_code($status);
    echo '@@' . $text . '@@';
    exit;
}

function pq_log(string $what): void {
    error_log('pagequill: ' . ($_SERVER['REMOTE_ADDR'] ?? '?') . ': ' . $what);
}

// ---- who may do what: the names a set-up message needs -------------------------------

function pq_user_name(int $uid): string {
    if (function_exists('posix_getpwuid')) {
        $p = @posix_getpwuid($uid);
        if (is_array($p)) return $p['name'];
    }
    return "uid $uid";
}

function pq_group_name(int $gid): string {
    if (function_exists('posix_getgrgid')) {
        $g = @posix_getgrgid($gid);
        if (is_array($g)) return $g['name'];
    }
    return "gid $gid";
}

// The user and group PHP runs as (not the owner of this file, which get_current_user() gives).
function pq_php_uid(): int {
    if (function_exists('posix_geteuid')) return posix_geteuid();
    $t = @tmpfile();
    $st = $t ? fstat($t) : false;
    return is_array($st) ? (int)$st['uid'] : -1;
}

function pq_php_gid(): int {
    if (function_exists('posix_getegid')) return posix_getegid();
    $t = @tmpfile();
    $st = $t ? fstat($t) : false;
    return is_array($st) ? (int)$st['gid'] : -1;
}

function pq_php_user(): string {
    $uid = pq_php_uid();
    return $uid < 0 ? 'the web server\'s user' : 'user ' . pq_user_name($uid);
}

// "belongs to user designer, group staff, mode 0600", or '' when PHP may not even look.
function pq_owner_words(string $path): string {
    $st = @stat($path);
    if (!is_array($st)) return '';
    return 'belongs to user ' . pq_user_name((int)$st['uid']) . ', group ' . pq_group_name((int)$st['gid']) .
           sprintf(', mode %04o', $st['mode'] & 07777);
}

// How to let PHP read (or write) a path without opening it to every user of the server.
function pq_access_fix(string $path, bool $folder): string {
    $st = @stat($path);
    $uid = pq_php_uid();
    if (is_array($st) && $uid >= 0 && (int)$st['uid'] === $uid) {
        return $folder ? "chmod u+rwx $path" : "chmod 600 $path";
    }
    $gid = pq_php_gid();
    // No chgrp when the path has PHP's group already.
    $chgrp = is_array($st) && (int)$st['gid'] === $gid ? '' : 'chgrp ' . pq_group_name($gid) . " $path && ";
    return $folder
        ? $chgrp . "chmod g+rwxs $path (or ask your host how PHP is given write access to your files)"
        : $chgrp . "chmod 640 $path (or ask your host how PHP reads your files; where PHP runs as your own user, chmod 600 is enough)";
}

// The last warning PHP gave, without its function name: "Permission denied".
function pq_last_reason(): string {
    $e = error_get_last();
    if (!is_array($e)) return 'reason unknown';
    $m = preg_replace(['/^[a-z_]+\([^)]*\): /', '/^Failed to open stream: /i'], '', (string)$e['message']);
    return rtrim((string)$m, '.');
}

// The folders open_basedir allows, when they keep $path out; null when they do not. PHP
// compares plain prefixes, so "/home/me" also allows "/home/me2".
function pq_basedir_blocks(string $path): ?string {
    $allowed = (string)ini_get('open_basedir');
    if ($allowed === '') return null;
    foreach (explode(PATH_SEPARATOR, $allowed) as $dir) {
        if ($dir === '' || $dir[0] !== '/') continue;
        if (strncmp($path, $dir, strlen($dir)) === 0 || $path . '/' === $dir) return null;
    }
    return $allowed;
}

// ---- configuration ----------------------------------------------------------------------

function pq_inside(string $path, string $folder): bool {
    $folder = rtrim($folder, '/');
    return $path === $folder || strncmp($path, $folder . '/', strlen($folder) + 1) === 0;
}

// The template's password, refused so that an upload of the template as it is publishes nothing.
const PQ_PLACEHOLDER_PASSWORD = 'change me';
const PQ_SHORTEST_PASSWORD = 8;

// Why a password may not be used, or ''.
function pq_password_problem($password): string {
    $set = "Set 'password' in pagequill-config.php to one of at least " . PQ_SHORTEST_PASSWORD .
           ' characters that is used nowhere else';
    if (!is_string($password) || $password === '') {
        return 'The site script is not set up: no password in the configuration file. ' . $set;
    }
    if (trim($password) === PQ_PLACEHOLDER_PASSWORD) {
        return "The site script is not set up: the password is still the template's '" . PQ_PLACEHOLDER_PASSWORD . "'. " . $set;
    }
    $length = preg_match_all('/./su', $password);
    if ($length === false) $length = strlen($password);  // not UTF-8: count bytes
    if ($length < PQ_SHORTEST_PASSWORD) {
        return 'The site script is not set up: the password is shorter than ' . PQ_SHORTEST_PASSWORD .
               ' characters. ' . $set;
    }
    return '';
}

// The configuration file, or a refusal naming every path tried and why each failed.
function pq_find_config(string $siteRoot): string {
    $file = PQ_CONFIG_FILE !== '' ? PQ_CONFIG_FILE : dirname($siteRoot) . '/pagequill-config.php';
    error_clear_last();
    $real = @realpath($file);
    if ($real !== false && is_file($real)) return $real;
    $warning = (string)(error_get_last()['message'] ?? '');
    $blocked = pq_basedir_blocks($file) ?? (str_contains($warning, 'open_basedir') ? ini_get('open_basedir') : null);
    if ($blocked !== null) {
        pq_reply("The site script is not set up: PHP's open_basedir setting ($blocked) keeps it out of " .
                 dirname($file) . ", where it looks for its configuration $file" .
                 ($warning !== '' ? " (PHP says: $warning)" : '') . '. Put pagequill-config.php ' .
                 'in an allowed folder outside the website and write its full path into PQ_CONFIG_FILE at ' .
                 "the top of pagequill/index.php, or ask your host to add that folder to open_basedir");
    }
    $where = PQ_CONFIG_FILE !== '' ? 'PQ_CONFIG_FILE at the top of pagequill/index.php names it'
                                   : 'the folder above the site folder ' . $siteRoot;
    pq_reply("The site script is not set up: no configuration file at $file (the one place it looks: $where). " .
             'Upload pagequill-config.php there, or write its full path into PQ_CONFIG_FILE at the top of ' .
             'pagequill/index.php');
}

function pq_load_config(string $siteRoot): array {
    clearstatcache(true);  // a long-lived worker must see links and modes as they are now
    $real = pq_find_config($siteRoot);
    $docRootName = (string)($_SERVER['DOCUMENT_ROOT'] ?? '');
    $docRoot = ($docRootName !== '' ? realpath($docRootName) : false) ?: $siteRoot;
    if (pq_inside($real, $siteRoot) || pq_inside($real, $docRoot)) {
        pq_reply('The site script refuses to run: its configuration file lies inside the website, where anyone could download it');
    }
    $perms = @fileperms($real);
    if ($perms === false || ($perms & 0006) !== 0) {
        pq_reply("The site script refuses to run: its configuration file $real can be read or changed by every " .
                 'user of the server (it ' . pq_owner_words($real) . '). Make it readable only by the user PHP runs as (' .
                 pq_php_user() . '): ' . pq_access_fix($real, false));
    }
    if (!is_readable($real)) {
        pq_reply("The site script is not set up: its configuration file $real exists, but PHP, running as " .
                 pq_php_user() . ', cannot read it (it ' . pq_owner_words($real) . '). Let that user read it ' .
                 'without letting everyone: ' . pq_access_fix($real, false));
    }
    // An opcode cache would go on serving the file as it was for a while after an edit.
    if (function_exists('opcache_invalidate')) @opcache_invalidate($real, true);
    try {
        $c = include $real;
    } catch (Throwable $e) {
        pq_reply('The site script is not set up: the configuration file has an error on line ' . $e->getLine());
    }
    if (!is_array($c)) pq_reply("The site script is not set up: the configuration file $real does not return an array (it must hold return [ ... ]; as the template does)");
    $c += [
        'flags' => 'YNY',
        'backup_dir' => '',
        'state_dir' => '',
        'email_to' => '',
        'email_from' => '',
        'mail_interval' => 60,
        'key_lifetime' => 600,
        'keys_per_issue' => 200,
        'max_body' => 16 * 1024 * 1024,
        'slow_after' => 3,
        'lockout_after' => 10,
        'lockout_seconds' => 900,
        'site_slow_after' => 20,
        'site_max_delay' => 60,
        'revisions' => 20,
        'revoke_devices' => false,
    ];
    $c['config_file'] = $real;
    $problem = pq_password_problem($c['password'] ?? null);
    if ($problem !== '') pq_reply($problem);
    if (!is_string($c['flags']) || !preg_match('/^[YN]{3}\z/', $c['flags'])) {
        pq_reply('The site script is not set up: flags must be three letters Y or N, e.g. YNY');
    }
    if (!is_string($c['backup_dir']) || $c['backup_dir'] === '') {
        pq_reply('The site script is not set up: no backup_dir in the configuration file');
    }
    // By default beside the configuration, so the backup folder holds nothing but backups.
    if ($c['state_dir'] === '') $c['state_dir'] = dirname($real) . '/pagequill-state';
    foreach (['backup_dir', 'state_dir'] as $key) {
        $c[$key] = pq_own_folder($key, (string)$c[$key], $siteRoot, $docRoot);
    }
    foreach (['mail_interval', 'key_lifetime', 'keys_per_issue', 'max_body', 'slow_after',
              'lockout_after', 'lockout_seconds', 'site_slow_after', 'site_max_delay', 'revisions'] as $key) {
        $c[$key] = max(1, (int)$c[$key]);
    }
    $c['keys_per_issue'] = min($c['keys_per_issue'], 1000);
    return $c;
}

// The real path of the backup or state folder, made when missing; a refusal naming the path
// and the reason when it cannot be made or lies inside the website.
function pq_own_folder(string $key, string $dir, string $siteRoot, string $docRoot): string {
    if (!@is_dir($dir)) {
        $blocked = pq_basedir_blocks($dir);
        if ($blocked !== null) {
            pq_reply("The site script cannot use its folder $key $dir: PHP's open_basedir setting ($blocked) " .
                     "keeps it out. Choose a folder outside the website that open_basedir allows, or ask your host to add it");
        }
        if (!@mkdir($dir, 0700, true)) {
            $reason = pq_last_reason();
            $parent = dirname($dir);
            while ($parent !== '/' && !@is_dir($parent)) $parent = dirname($parent);
            $owner = pq_owner_words($parent);
            pq_reply("The site script cannot create its folder $key $dir: $reason (PHP runs as " . pq_php_user() .
                     "; $parent " . ($owner !== '' ? $owner : 'cannot be looked at') . '). Create the folder yourself ' .
                     'and let PHP write in it: ' . pq_access_fix($dir, true));
        }
    }
    $realDir = realpath($dir);
    if ($realDir === false || pq_inside($realDir, $siteRoot) || pq_inside($realDir, $docRoot)) {
        pq_reply("The site script refuses to run: $key $dir lies inside the website");
    }
    return $realDir;
}

// ---- shared state: pass keys, wrong passwords, last mail; one file under flock ------------

final class PqState {
    private $fp;
    public array $data;

    public function __construct(string $dir) {
        $this->fp = @fopen($dir . '/state.json', 'c+');
        if ($this->fp === false || !flock($this->fp, LOCK_EX)) {
            pq_reply("The site script cannot open its state file $dir/state.json: " . pq_last_reason() .
                     ' (PHP runs as ' . pq_php_user() . ')');
        }
        $text = stream_get_contents($this->fp);
        $data = $text === '' || $text === false ? [] : json_decode($text, true);
        $this->data = (is_array($data) ? $data : []) + ['keys' => [], 'wrong' => [], 'mail' => 0];
    }

    public function save(): void {
        $text = json_encode($this->data);
        ftruncate($this->fp, 0);
        rewind($this->fp);
        fwrite($this->fp, $text);
        fflush($this->fp);
    }

    public function __destruct() {
        if ($this->fp) {
            flock($this->fp, LOCK_UN);
            fclose($this->fp);
        }
    }
}

const PQ_KEYS_PER_ADDRESS = 4;
const PQ_LIVE_ISSUES = 256;
const PQ_KEYS_PER_MINUTE = 120;  // per address, as the reference server has it

function pq_issue_key(array $c, string $address): string {
    $state = new PqState($c['state_dir']);
    $now = time();
    $recent = $state->data['recent'] ?? [];
    if (count($recent) > 10000) {
        $recent = array_filter($recent, fn($times) => max($times) > $now - 60);
    }
    $mineRecent = array_values(array_filter($recent[$address] ?? [], fn($t) => $t > $now - 60));
    if (count($mineRecent) >= PQ_KEYS_PER_MINUTE) {
        return 'Too many pass keys were asked for - please try again in a few minutes';
    }
    $keys = array_values(array_filter($state->data['keys'], fn($k) => $k['expires'] > $now));
    // An address holds a few issues; it can only push out its own, never the owner's.
    $mine = array_keys(array_filter($keys, fn($k) => $k['addr'] === $address));
    while (count($mine) >= PQ_KEYS_PER_ADDRESS) {
        unset($keys[array_shift($mine)]);
    }
    $keys = array_values($keys);
    if (count($keys) >= PQ_LIVE_ISSUES) {
        return 'Too many pass keys were asked for - please try again in a few minutes';
    }
    $n = $c['keys_per_issue'];
    $base = 0;
    for ($attempt = 0; $attempt < 64; ++$attempt) {
        $base = random_int(-32768, 32767 - $n);
        $overlap = false;
        foreach ($keys as $k) {
            if ($base < $k['base'] + $n && $k['base'] < $base + $n) { $overlap = true; break; }
        }
        if (!$overlap) break;
    }
    if ($overlap) return 'Too many pass keys were asked for - please try again in a few minutes';
    $keys[] = ['base' => $base, 'expires' => $now + $c['key_lifetime'], 'addr' => $address, 'used' => []];
    $state->data['keys'] = $keys;
    $mineRecent[] = $now;
    $recent[$address] = $mineRecent;
    $state->data['recent'] = $recent;
    $state->save();
    return (string)$base;
}

// Marks a key used; false when it was never issued, has expired or was used before.
function pq_redeem_key(PqState $state, array $c, string $text): bool {
    if (!preg_match('/^-?[0-9]{1,5}\z/', $text) || $text === '-0' ||
        (strlen(ltrim($text, '-')) > 1 && ltrim($text, '-')[0] === '0')) {
        return false;
    }
    $key = (int)$text;
    $now = time();
    foreach ($state->data['keys'] as $i => $k) {
        if ($k['expires'] <= $now) continue;
        $offset = $key - $k['base'] - 1;
        if ($offset < 0 || $offset >= $c['keys_per_issue']) continue;
        if (in_array($offset, $k['used'], true)) return false;
        $state->data['keys'][$i]['used'][] = $offset;
        return true;
    }
    return false;
}

// ---- device tokens: the owner's own budget ------------------------------------------------
// A program that proved the password gets a token (type=device). Its key requests and posts
// that carry it are served from the token's own pass keys, rate and wrong-password count, so
// strangers asking for keys or guessing the password never stop the owner. Only the SHA-256 of
// a token is kept, in the state file.

const PQ_DEVICE_UNUSED_DAYS = 90;
const PQ_DEVICE_MAX = 256;         // beyond this the least recently used token goes
const PQ_DEVICE_LIVE_ISSUES = 8;   // its own key slots (a new issue replaces its own oldest)
const PQ_DEVICE_KEYS_PER_MINUTE = 60;

function pq_device_hash(?string $token): ?string {
    if ($token === null || !preg_match('/^[A-Za-z0-9_-]{16,128}\z/', $token)) return null;
    return hash('sha256', $token);
}

function pq_device_id(string $hash): string {
    return substr($hash, 0, 12);
}

// Whether the configuration revokes this token: 'revoke_devices' => true revokes every token
// given out before the configuration file was last saved; a list revokes the ids it names.
function pq_device_revoked(array $c, string $hash, array $d): bool {
    $revoke = $c['revoke_devices'];
    if ($revoke === true) {
        $saved = @filemtime($c['config_file']);
        return $saved !== false && $d['created'] < $saved;
    }
    return is_array($revoke) && in_array(pq_device_id($hash), array_map('strval', $revoke), true);
}

// The live record of a token in the state (expired and revoked ones are dropped); null if none.
function pq_device_find(PqState $state, array $c, ?string $token): ?string {
    $hash = pq_device_hash($token);
    $devices = $state->data['devices'] ?? [];
    if ($hash === null || !isset($devices[$hash])) return null;
    $d = $devices[$hash];
    if (time() - $d['used'] >= PQ_DEVICE_UNUSED_DAYS * 86400 || pq_device_revoked($c, $hash, $d)) {
        unset($state->data['devices'][$hash]);
        $state->save();
        return null;
    }
    return $hash;
}

// type=passkey&device=TOKEN: a key from the token's own slots; null when the token is not a
// live one (the request is then served as an anonymous one, never refused for it).
function pq_issue_device_key(array $c, ?string $token): ?string {
    if ($token === null || $token === '') return null;
    $state = new PqState($c['state_dir']);
    $hash = pq_device_find($state, $c, $token);
    if ($hash === null) return null;
    $now = time();
    $d = $state->data['devices'][$hash];
    $d['used'] = $now;
    $d['recent'] = array_values(array_filter($d['recent'] ?? [], fn($t) => $now - $t < 60));
    if (count($d['recent']) >= PQ_DEVICE_KEYS_PER_MINUTE) {
        pq_log('refused: too many pass keys asked for with device token ' . pq_device_id($hash));
        return 'Too many pass keys were asked for - please try again in a few minutes';
    }
    $keys = array_values(array_filter($d['keys'] ?? [], fn($k) => $k['expires'] > $now));
    while (count($keys) >= PQ_DEVICE_LIVE_ISSUES) array_shift($keys);
    // Its own key space: overlaps only with its own live issues matter.
    $n = $c['keys_per_issue'];
    $base = 0;
    for ($attempt = 0; $attempt < 64; ++$attempt) {
        $base = random_int(-32768, 32767 - $n);
        $overlap = false;
        foreach ($keys as $k) {
            if ($base < $k['base'] + $n && $k['base'] < $base + $n) { $overlap = true; break; }
        }
        if (!$overlap) break;
    }
    $keys[] = ['base' => $base, 'expires' => $now + $c['key_lifetime'], 'used' => []];
    $d['keys'] = $keys;
    $d['recent'][] = $now;
    $state->data['devices'][$hash] = $d;
    $state->save();
    return (string)$base;
}

// A post or request with a device token: its own throttle and key slots. Returns false when the
// token or the key is not the token's (the anonymous path decides then); replies otherwise
// with the refusal, or returns true when the password is right.
function pq_authenticate_device(array $c, string $passkey, string $hash, ?string $token): bool {
    if ($token === null || $token === '' || !preg_match('/^-?[0-9]{1,5}\z/', $passkey)) return false;
    $state = new PqState($c['state_dir']);
    $id = pq_device_find($state, $c, $token);
    if ($id === null) return false;
    $d = $state->data['devices'][$id];
    $now = microtime(true);
    if ($now < ($d['next'] ?? 0)) {
        unset($state);
        pq_reply('Too many wrong passwords - please wait a moment and try again');
    }
    $key = (int)$passkey;
    $found = false;
    foreach ($d['keys'] ?? [] as $i => $k) {
        $offset = $key - $k['base'] - 1;
        if ($k['expires'] <= time() || $offset < 0 || $offset >= $c['keys_per_issue']) continue;
        if ((string)$key !== $passkey || in_array($offset, $k['used'], true)) break;
        $d['keys'][$i]['used'][] = $offset;
        $found = true;
        break;
    }
    if (!$found) return false;
    $d['used'] = time();
    $expected = md5(pq_protocol_bytes($c['password']) . $passkey);
    if (!hash_equals($expected, strtolower($hash))) {
        $d['wrong'] = ($d['wrong'] ?? 0) + 1;
        if ($d['wrong'] >= $c['lockout_after']) {
            unset($state->data['devices'][$id]);
            pq_log('refused: wrong password; device token ' . pq_device_id($id) . ' revoked after too many');
        } else {
            if ($d['wrong'] >= $c['slow_after']) $d['next'] = $now + (1 << min($d['wrong'] - $c['slow_after'], 6));
            $state->data['devices'][$id] = $d;
            pq_log('refused: wrong password (device token ' . pq_device_id($id) . ')');
        }
        $state->save();
        unset($state);
        pq_reply('Wrong password');
    }
    // The anonymous counts stay as they are: the owner's publications give guessers no fresh start.
    $d['wrong'] = 0;
    $d['next'] = 0;
    $state->data['devices'][$id] = $d;
    $state->save();
    return true;
}

// type=device, once the pass key and hash were accepted: the token held when it is live,
// else a new one. Replies "@@ok@@TOKEN@@".
function pq_device_token(array $c, ?string $held): void {
    $state = new PqState($c['state_dir']);
    $now = time();
    $hash = pq_device_find($state, $c, $held);
    if ($hash !== null) {
        $state->data['devices'][$hash]['used'] = $now;
        $token = $held;
        pq_log('device token ' . pq_device_id($hash) . ' confirmed');
    } else {
        $devices = $state->data['devices'] ?? [];
        if (count($devices) >= PQ_DEVICE_MAX) {
            uasort($devices, fn($a, $b) => $a['used'] <=> $b['used']);
            $devices = array_slice($devices, count($devices) - PQ_DEVICE_MAX + 1, null, true);
        }
        $token = bin2hex(random_bytes(20));
        $hash = hash('sha256', $token);
        $devices[$hash] = ['created' => $now, 'used' => $now, 'wrong' => 0, 'keys' => []];
        $state->data['devices'] = $devices;
        pq_log('device token ' . pq_device_id($hash) . ' issued');
    }
    $state->save();
    unset($state);
    http_response_code(200);
    echo '@@ok@@' . $token . '@@';
    exit;
}

// ---- the password proof -------------------------------------------------------------------

// The bytes the program hashes: the low byte of each UTF-16 code unit of the text.
function pq_protocol_bytes(string $utf8): string {
    $out = '';
    $n = strlen($utf8);
    for ($i = 0; $i < $n;) {
        $b0 = ord($utf8[$i]);
        $len = 0; $cp = 0;
        if ($b0 < 0x80) { $out .= chr($b0); ++$i; continue; }
        if ($b0 >= 0xC2 && $b0 <= 0xDF) { $len = 2; $cp = $b0 & 0x1F; }
        elseif ($b0 >= 0xE0 && $b0 <= 0xEF) { $len = 3; $cp = $b0 & 0x0F; }
        elseif ($b0 >= 0xF0 && $b0 <= 0xF4) { $len = 4; $cp = $b0 & 0x07; }
        $ok = $len > 0;
        for ($j = 1; $ok && $j < $len; ++$j) {
            if ($i + $j >= $n || (ord($utf8[$i + $j]) & 0xC0) !== 0x80) { $ok = false; break; }
            $cp = ($cp << 6) | (ord($utf8[$i + $j]) & 0x3F);
        }
        if ($ok && (($len === 3 && $cp < 0x800) || ($len === 4 && ($cp < 0x10000 || $cp > 0x10FFFF)) ||
                    ($cp >= 0xD800 && $cp <= 0xDFFF))) {
            $ok = false;
        }
        if (!$ok) { $out .= chr($b0); ++$i; continue; }
        $i += $len;
        if ($cp < 0x10000) {
            $out .= chr($cp & 0xFF);
        } else {
            $v = $cp - 0x10000;
            $out .= chr((0xD800 + ($v >> 10)) & 0xFF) . chr((0xDC00 + ($v & 0x3FF)) & 0xFF);
        }
    }
    return $out;
}

// Checks throttling, the pass key and the hash; replies with the refusal, or returns.
function pq_authenticate(array $c, string $passkey, string $hash, string $address, ?string $device = null): void {
    if (pq_authenticate_device($c, $passkey, $hash, $device)) return;
    $state = new PqState($c['state_dir']);
    $now = microtime(true);
    // Site-wide first: guesses from many addresses are slowed down together.
    $site = $state->data['site'] ?? ['count' => 0, 'next' => 0.0, 'last' => 0.0];
    if ($now - $site['last'] > 3600) $site['count'] = 0;
    if ($now < $site['next']) {
        unset($state);
        pq_reply('Too many wrong passwords on this site - please wait a moment and try again');
    }
    $w = $state->data['wrong'][$address] ?? null;
    if ($w !== null && $now < $w['next']) {
        unset($state);
        pq_reply($w['count'] >= $c['lockout_after']
            ? 'Too many wrong passwords - publishing is blocked for a while'
            : 'Too many wrong passwords - please wait a moment and try again');
    }
    if (!pq_redeem_key($state, $c, $passkey)) {
        $state->save();
        unset($state);
        pq_log('refused: pass key not valid');
        pq_reply('Pass key not valid');
    }
    $expected = md5(pq_protocol_bytes($c['password']) . $passkey);
    if (!hash_equals($expected, strtolower($hash))) {
        $w = $w ?? ['count' => 0, 'next' => 0.0];
        if ($w['count'] >= $c['lockout_after']) $w['count'] = 0;  // a served lockout starts afresh
        ++$w['count'];
        $w['last'] = $now;
        if ($w['count'] >= $c['lockout_after']) {
            $w['next'] = $now + $c['lockout_seconds'];
        } elseif ($w['count'] >= $c['slow_after']) {
            $w['next'] = $now + (1 << min($w['count'] - $c['slow_after'], 6));
        }
        // Forget addresses quiet for an hour, so the file stays small.
        if (count($state->data['wrong']) > 10000) {
            $state->data['wrong'] = array_filter($state->data['wrong'],
                fn($r) => $r['next'] > $now || $now - $r['last'] < 3600);
        }
        $state->data['wrong'][$address] = $w;
        ++$site['count'];
        $site['last'] = $now;
        if ($site['count'] >= $c['site_slow_after']) {
            $site['next'] = $now + min(1 << min($site['count'] - $c['site_slow_after'], 10),
                                       $c['site_max_delay']);
        }
        $state->data['site'] = $site;
        $state->save();
        unset($state);
        pq_log('refused: wrong password');
        pq_reply('Wrong password');
    }
    unset($state->data['wrong'][$address]);
    unset($state->data['site']);
    $state->save();
}

// ---- which file a publication may write ---------------------------------------------------

function pq_percent_decode(string $text): ?string {
    if (preg_match('/%(?![0-9A-Fa-f]{2})/', $text)) return null;
    return rawurldecode($text);
}

function pq_is_page_name(string $name): bool {
    return (bool)preg_match('/.\.html?\z/', $name);
}

// The full path of the page named by the "file" field, or null when it is not allowed.
function pq_resolve_target(string $root, string $field): ?string {
    $name = pq_percent_decode($field);
    if ($name === null || $name === '' || strlen($name) > 1024 || $name[0] === '/') return null;
    if (preg_match('/[\x00-\x1F\x7F\\\\]/', $name)) return null;
    $segments = explode('/', $name);
    foreach ($segments as $seg) {
        if ($seg === '' || $seg[0] === '.' || strlen($seg) > 255) return null;
    }
    if (strtolower($segments[0]) === 'pagequill' || !pq_is_page_name(end($segments))) return null;
    $leaf = array_pop($segments);
    $parent = realpath($root . ($segments ? '/' . implode('/', $segments) : ''));
    if ($parent === false || !is_dir($parent) || !pq_inside($parent, $root) ||
        pq_inside($parent, $root . '/pagequill')) {
        return null;
    }
    $target = $parent . '/' . $leaf;
    if (is_link($target)) {
        // A link is followed only to a page inside the site; a dangling one is refused.
        $real = realpath($target);
        if ($real === false || !pq_inside($real, $root) || pq_inside($real, $root . '/pagequill') ||
            !pq_is_page_name(basename($real))) {
            return null;
        }
        $target = $real;
    } elseif (!file_exists($target)) {
        return $target;
    }
    return is_file($target) ? $target : null;
}

// ---- writing a page -----------------------------------------------------------------------

// Serialises writes and revision changes across requests.
function pq_write_lock(array $c) {
    $fp = @fopen($c['state_dir'] . '/write.lock', 'c');
    if ($fp === false || !flock($fp, LOCK_EX)) {
        pq_reply('Cannot write the page on the server: ' .
                 pq_cannot_write('the state folder', $c['state_dir'], pq_last_reason()));
    }
    return $fp;
}

function pq_backup_folder(array $c, string $root, string $target): string {
    $rel = substr($target, strlen($root) + 1);
    return $c['backup_dir'] . '/' . $rel;
}

// Copies the current page into the backup folder as <path>.<YYYYMMDD-HHMMSS>[-n]; '' or why not.
function pq_keep_backup(array $c, string $root, string $target): string {
    $base = pq_backup_folder($c, $root, $target);
    $folder = dirname($base);
    if (!is_dir($folder) && !@mkdir($folder, 0700, true)) {
        return pq_cannot_write('the backup folder', dirname($folder), pq_last_reason());
    }
    $time = gmdate('Ymd-His');
    $stamp = $base . '.' . $time;
    // After the newest of this second, never in a gap pruning left: names keep the versions' order.
    $first = 1;
    foreach (pq_revision_files($base) as $f) {
        if (preg_match('/\.(\d{8}-\d{6})(?:-(\d+))?\z/', $f, $m) && $m[1] === $time) {
            $first = max($first, (int)($m[2] ?? 1) + 1);
        }
    }
    for ($n = $first; $n < $first + 1000; ++$n) {
        $name = $n === 1 ? $stamp : $stamp . '-' . $n;
        $out = @fopen($name, 'x');
        if ($out === false) {
            if (file_exists($name)) continue;
            return pq_cannot_write('the backup folder', $folder, pq_last_reason());
        }
        $in = @fopen($target, 'rb');
        $ok = $in !== false && stream_copy_to_stream($in, $out) !== false && fflush($out);
        if ($in) fclose($in);
        fclose($out);
        if (!$ok) @unlink($name);
        if ($ok) {
            // A revision's time is when that version was written, as the reference server has it.
            $written = @filemtime($target);
            if ($written !== false) @touch($name, $written);
            pq_prune_revisions($c, $base);
        }
        return $ok ? '' : pq_cannot_write('the backup folder', $folder, 'the copy was cut short (disk full?)');
    }
    return "too many backups of this page within one second in $folder";
}

// Whether a name's suffix is a revision id: "YYYYMMDD-HHMMSS" or "YYYYMMDD-HHMMSS-n".
function pq_is_revision_id(string $id): bool {
    return (bool)preg_match('/^\d{8}-\d{6}(-[1-9]\d{0,3})?\z/', $id);
}

// The revisions of exactly this page: a.htm's never include a.htm.20240101-000000.htm's.
function pq_revision_files(string $base): array {
    $files = glob(str_replace(['[', '*', '?'], ['\[', '\*', '\?'], $base) . '.????????-??????*') ?: [];
    $files = array_filter($files, fn($f) => pq_is_revision_id(substr($f, strlen($base) + 1)) &&
                                            is_file($f) && !is_link($f));
    // Newest first: by stamp, then by the counter of one second.
    usort($files, function ($a, $b) {
        preg_match('/\.(\d{8}-\d{6})(?:-(\d+))?\z/', $a, $ma);
        preg_match('/\.(\d{8}-\d{6})(?:-(\d+))?\z/', $b, $mb);
        return [$mb[1], (int)($mb[2] ?? 1)] <=> [$ma[1], (int)($ma[2] ?? 1)];
    });
    return array_values($files);
}

function pq_prune_revisions(array $c, string $base): void {
    foreach (array_slice(pq_revision_files($base), $c['revisions']) as $old) @unlink($old);
}

// Temporary files are named ".htpq-..." so that Apache's default configuration, which refuses
// every ".ht*" name, never serves one; each is listed in the state folder while it exists.
const PQ_TEMP_PREFIX = '.htpq-';

function pq_temp_record(array $c): string {
    return $c['state_dir'] . '/temporary-files';
}

// Removes temporary files left by a write that was killed half-way. Any request may call it:
// when nobody holds the write lock, no write is under way and every listed file is stale.
function pq_remove_stale_temp_files(array $c): void {
    $record = pq_temp_record($c);
    if (!file_exists($record)) return;
    $fp = @fopen($c['state_dir'] . '/write.lock', 'c');
    if ($fp === false) return;
    if (flock($fp, LOCK_EX | LOCK_NB)) {
        pq_remove_listed_temp_files($record);
        flock($fp, LOCK_UN);
    }
    fclose($fp);
}

function pq_remove_listed_temp_files(string $record): void {
    $list = @file($record, FILE_IGNORE_NEW_LINES) ?: [];
    foreach ($list as $left) {
        if (strncmp(basename($left), PQ_TEMP_PREFIX, strlen(PQ_TEMP_PREFIX)) === 0 &&
            is_file($left) && !is_link($left)) {
            @unlink($left);
        }
    }
    @unlink($record);
}

// Writes the bytes beside the page and renames them over it, after keeping a backup. The
// caller holds the write lock.
function pq_write_page(array $c, string $root, string $target, string $bytes): string {
    $existed = file_exists($target);
    $mode = $existed ? (fileperms($target) & 0777) : 0644;
    $dir = dirname($target);
    $record = pq_temp_record($c);
    pq_remove_listed_temp_files($record);
    // Left by earlier versions of this script, which named them ".page.htm.pq-XXXXXXXX".
    foreach (glob($dir . '/.' . str_replace(['[', '*', '?'], ['\[', '\*', '\?'], basename($target)) . '.pq-*') ?: [] as $left) {
        if (is_file($left) && !is_link($left)) @unlink($left);
    }
    $tmp = null;
    for ($i = 0; $i < 16 && $tmp === null; ++$i) {
        $name = $dir . '/' . PQ_TEMP_PREFIX . bin2hex(random_bytes(6));
        if (file_put_contents($record, $name . "\n", FILE_APPEND) === false) break;
        $fp = @fopen($name, 'xb');
        if ($fp !== false) $tmp = $name;
    }
    if ($tmp === null) return 'Cannot write the page on the server: ' . pq_cannot_write('the folder', $dir, pq_last_reason());
    $ok = fwrite($fp, $bytes) === strlen($bytes) && fflush($fp);
    if ($ok && function_exists('fsync')) $ok = fsync($fp);
    $ok = fclose($fp) && $ok && chmod($tmp, $mode);
    $error = '';
    if (!$ok) {
        $error = 'Cannot write the page on the server';
    } elseif ($existed && ($backup = pq_keep_backup($c, $root, $target)) !== '') {
        $error = 'Cannot keep a backup of the previous page: ' . $backup;
    } elseif (!@rename($tmp, $target)) {
        $error = 'Cannot write the page on the server: ' . pq_cannot_write('the folder', $dir, pq_last_reason());
    }
    if ($error !== '') @unlink($tmp);
    @unlink($record);
    return $error;
}

// ---- the requests -------------------------------------------------------------------------

// The functions the requests need. A host's disable_functions can take any of them away, and
// a call of one then ends the script with nothing but an HTTP 500.
const PQ_NEEDED_FUNCTIONS = ['flock', 'random_int', 'random_bytes', 'realpath', 'rename', 'fopen',
    'ftruncate', 'fflush', 'json_encode', 'json_decode', 'hash_equals', 'md5', 'md5_file', 'glob',
    'chmod', 'touch', 'mkdir', 'unlink', 'stream_copy_to_stream', 'filemtime'];

// The check: the flags, after proving that every later request can do its work. Each folder the
// script writes gets a probe file made and removed, so nothing the site serves changes. Fields
// after the three flags are name=value: old programs read only the flags.
function pq_check(array $c): void {
    $siteRoot = (string)realpath(dirname(__DIR__));  // found already by the dispatch
    $missing = array_values(array_filter(PQ_NEEDED_FUNCTIONS, fn($f) => !function_exists($f)));
    if ($missing) {
        pq_reply('The site script cannot work on this server: PHP has these functions turned off (disable_functions): ' .
                 implode(', ', $missing) . '. Ask your host to allow them for this site');
    }
    $folders = [["the site's pages folder", $siteRoot, []],
                ['the backup folder (backup_dir)', $c['backup_dir'], []],
                ['the state folder (state_dir)', $c['state_dir'], ['state.json', 'write.lock']]];
    foreach ($folders as [$label, $dir, $files]) {
        $problem = pq_probe_folder($label, $dir, $files);
        if ($problem !== '') pq_reply($problem);
    }
    $f = $c['flags'];
    http_response_code(200);
    echo '@@ok@@' . $f[0] . '@@' . $f[1] . '@@' . $f[2] . '@@writable=pages,backups,state@@';
    exit;
}

function pq_cannot_write(string $label, string $dir, string $reason): string {
    $owner = pq_owner_words($dir);
    return "The site script cannot write in $label $dir: $reason. PHP runs as " . pq_php_user() .
           ($owner !== '' ? "; the folder $owner" : '') . '. Let PHP write there: ' . pq_access_fix($dir, true);
}

// '' when the script can make, lock and remove a file in $dir and write the $files it keeps there.
function pq_probe_folder(string $label, string $dir, array $files): string {
    $probe = $dir . '/.pagequill-probe-' . bin2hex(random_bytes(6));
    $fp = @fopen($probe, 'x');
    if ($fp === false) return pq_cannot_write($label, $dir, pq_last_reason());
    $written = fwrite($fp, "probe\n") === 6 && fflush($fp);
    $locked = flock($fp, LOCK_EX | LOCK_NB);
    fclose($fp);
    if (!@unlink($probe)) {
        return "The site script made a probe file in $label $dir but cannot remove it: " . pq_last_reason() .
               ". Remove $probe by hand, and let PHP (" . pq_php_user() . ') delete the files it makes there';
    }
    if (!$written) return pq_cannot_write($label, $dir, 'the disk is full or over its quota');
    if (!$locked) {
        return "The site script cannot lock files in $label $dir (flock does not work there, as on some " .
               'network file systems). Choose a folder on a local disk';
    }
    foreach ($files as $name) {
        $path = "$dir/$name";
        if (file_exists($path) && !is_writable($path)) {
            return "The site script cannot write its file $path: PHP runs as " . pq_php_user() . '; the file ' .
                   pq_owner_words($path) . ". Remove it (the script makes it again) or let PHP write it";
        }
    }
    return '';
}

function pq_email(array $c): void {
    if ($c['flags'][1] !== 'Y') pq_reply('Password e-mail is not allowed on this site');
    if ($c['email_to'] === '') pq_reply('Password e-mail is not set up on this server');
    $state = new PqState($c['state_dir']);
    $now = time();
    if ($now - (int)$state->data['mail'] < $c['mail_interval']) {
        pq_reply('The password was e-mailed a moment ago - please wait before asking again');
    }
    $state->data['mail'] = $now;
    $state->save();
    unset($state);
    $host = preg_replace('/[^A-Za-z0-9.:\[\]-]/', '', (string)($_SERVER['HTTP_HOST'] ?? '')) ?: 'this website';
    $text = "The Pagequill password of $host is:\n\n" . $c['password'] . "\n\n" .
            'Asked for from ' . ($_SERVER['REMOTE_ADDR'] ?? '?') . ' at ' . gmdate('Y-m-d H:i:s') . " UTC.\n";
    $headers = $c['email_from'] !== '' ? 'From: ' . preg_replace('/[\r\n]/', '', $c['email_from']) : '';
    if (!mail($c['email_to'], "Pagequill password for $host", $text, $headers)) {
        pq_log('the password e-mail could not be sent');
        pq_reply('The password e-mail could not be sent');
    }
    pq_log('password e-mailed to the site owner');
    pq_reply('Sent');
}

// ---- the request as sent ------------------------------------------------------------------
// The fields are read from the raw query and body, never from $_GET or $_POST, where PHP
// rewrites names ("pass.key" becomes "pass_key", "[" makes arrays, NUL cuts a name) and keeps
// the last of two fields of one name. The rules, and the order they are checked in, are those
// of the reference server (site-script/README.md).

const PQ_MAX_FIELDS = 16;
const PQ_MAX_FIELD_NAME = 1024;
const PQ_KEY_FIRST_BYTES = 65536;
const PQ_MAX_ADDRESS = 8192;
const PQ_DAMAGED = 'The page did not arrive whole (its MD5 is not the htmlmd5 sent with it) - nothing was stored';

// %XX decoding, "+" a space; null when a "%" is not followed by two hex digits.
function pq_form_decode(string $text): ?string {
    if (strpos($text, '%') !== false && preg_match('/%(?![0-9A-Fa-f]{2})/', $text)) return null;
    return urldecode($text);
}

// The fields of a query or a form body, in order, as [name, value] pairs; refuses (and exits)
// when they break a rule. A post's pass key and hash must come within its first 64 KiB.
function pq_parse_fields(string $text, bool $post): array {
    $fields = [];
    $names = [];
    $kept = 0;
    $keyAndHash = 0;
    foreach (explode('&', $text) as $pair) {
        if ($pair === '') continue;
        $eq = strpos($pair, '=');
        $rawName = $eq === false ? $pair : substr($pair, 0, $eq);
        if (strlen($rawName) > PQ_MAX_FIELD_NAME) pq_reply('Bad request - a field name is too long', 400);
        $name = pq_form_decode($rawName);
        if ($name === null) pq_reply('Bad request - a malformed percent escape', 400);
        if (count($names) >= PQ_MAX_FIELDS) pq_reply('Bad request - too many fields', 400);
        if (isset($names[$name])) pq_reply('Bad request - a field is given twice', 400);
        $names[$name] = true;
        $counted = $post && $keyAndHash < 2;
        if ($counted && ($kept += strlen($name)) > PQ_KEY_FIRST_BYTES) {
            pq_reply('Incomplete request - the pass key and hash must come first');
        }
        $value = $eq === false ? '' : pq_form_decode(substr($pair, $eq + 1));
        if ($value === null) pq_reply('Bad request - a malformed percent escape', 400);
        if ($counted && ($kept += strlen($value)) > PQ_KEY_FIRST_BYTES) {
            pq_reply('Incomplete request - the pass key and hash must come first');
        }
        if ($name === 'passkey' || $name === 'hash') ++$keyAndHash;
        $fields[] = [$name, $value];
    }
    return $fields;
}

function pq_find(array $fields, string $name): ?string {
    foreach ($fields as [$n, $v]) {
        if ($n === $name) return $v;
    }
    return null;
}

// What a post asks for: publish, verify, device, revisions, restore, fetch, or unknown.
function pq_post_kind(array $fields): string {
    $type = pq_find($fields, 'type');
    $action = pq_find($fields, 'action');
    if ($type !== null) return ($type === 'verify' || $type === 'device') && $action === null ? $type : 'unknown';
    if ($action === null) return 'publish';
    return in_array($action, ['revisions', 'restore', 'fetch'], true) ? $action : 'unknown';
}

// Refuses a post that asks for nothing known or lacks a field it needs: before the pass key is
// looked at, so a missing field never spends a key nor counts as a wrong password.
function pq_check_post_form(array $fields): string {
    $needed = ['verify' => [], 'device' => [], 'publish' => ['file', 'html'], 'revisions' => ['file'],
               'restore' => ['file', 'revision'], 'fetch' => ['file', 'revision']];
    $kind = pq_post_kind($fields);
    if (!isset($needed[$kind])) pq_reply('Unknown request');
    foreach (array_merge(['passkey', 'hash'], $needed[$kind]) as $name) {
        if (pq_find($fields, $name) === null) pq_reply('Incomplete request');
    }
    return $kind;
}

// PHP's size settings ("8M") in bytes; 0 for no limit.
function pq_ini_bytes(string $text): int {
    $text = trim($text);
    $n = (int)$text;
    $unit = strtoupper(substr($text, -1));
    return $n * ($unit === 'G' ? 1 << 30 : ($unit === 'M' ? 1 << 20 : ($unit === 'K' ? 1 << 10 : 1)));
}

// A post's body exactly as sent, or a refusal: nothing is stored from a body PHP may have cut.
function pq_read_body(array $c): string {
    $contentType = (string)($_SERVER['CONTENT_TYPE'] ?? '');
    $length = $_SERVER['CONTENT_LENGTH'] ?? '';
    $postMax = pq_ini_bytes((string)ini_get('post_max_size'));
    $postMaxText = 'post_max_size is ' . ini_get('post_max_size');
    if ($length !== '' && !preg_match('/^[0-9]+\z/', (string)$length)) pq_reply('Bad request', 400);
    if ($length !== '' && (int)$length > $c['max_body']) pq_reply('Page too large', 413);
    $media = strtolower(trim(explode(';', $contentType, 2)[0]));
    if ($media !== 'application/x-www-form-urlencoded') {
        pq_reply('Bad request - the body must be application/x-www-form-urlencoded', 415);
    }
    if ($length !== '' && $postMax > 0 && (int)$length > $postMax) {
        pq_reply("Page too large for this server ($postMaxText)", 413);
    }
    $body = (string)file_get_contents('php://input');
    if ($length === '') {
        // Sent without a length (chunked): PHP stops reading at post_max_size without saying so.
        if ($postMax > 0 && strlen($body) >= $postMax) {
            pq_reply("Page too large for this server ($postMaxText): it may have been cut short", 413);
        }
        if (strlen($body) > $c['max_body']) pq_reply('Page too large', 413);
    } elseif (strlen($body) !== (int)$length) {
        pq_reply("The page did not arrive whole ($postMaxText) - nothing was stored", 400);
    }
    return $body;
}

// ---- the requests, once their fields are read ---------------------------------------------

function pq_publish(array $c, string $root, string $address, array $fields): void {
    $html = pq_find($fields, 'html');
    $htmlMd5 = pq_find($fields, 'htmlmd5');
    if ($htmlMd5 !== null && !hash_equals(md5($html), strtolower($htmlMd5))) {
        pq_log('refused: the page\'s MD5 is not its htmlmd5');
        pq_reply(PQ_DAMAGED);
    }
    $target = pq_resolve_target($root, pq_find($fields, 'file'));
    if ($target === null) {
        pq_log('refused: file not allowed');
        pq_reply('File not allowed');
    }
    $lock = pq_write_lock($c);
    $base = pq_find($fields, 'base');
    if ($base !== null && $base !== '') {
        $current = file_exists($target) ? md5_file($target) : md5('');
        if (!hash_equals((string)$current, strtolower($base))) {
            pq_log('refused: page changed since it was opened: ' . $target);
            pq_reply('Conflict@@The page was changed on the website since it was opened');
        }
    }
    $error = pq_write_page($c, $root, $target, $html);
    flock($lock, LOCK_UN);
    if ($error !== '') {
        pq_log($error . ': ' . $target);
        pq_reply($error);
    }
    pq_log('updated ' . $target);
    pq_reply('Updated');
}

function pq_revisions(array $c, string $root, array $fields, string $action): void {
    $target = pq_resolve_target($root, pq_find($fields, 'file'));
    if ($target === null) pq_reply('File not allowed');
    $lock = pq_write_lock($c);
    $base = pq_backup_folder($c, $root, $target);
    $files = pq_revision_files($base);
    if ($action === 'revisions') {
        http_response_code(200);
        echo '@@ok@@';
        foreach ($files as $f) {
            $id = substr($f, strlen($base) + 1);
            echo $id . '|' . gmdate('Y-m-d\TH:i:s\Z', filemtime($f)) . '|' . filesize($f) . '@@';
        }
        exit;
    }
    $id = pq_find($fields, 'revision');
    $chosen = null;
    foreach ($files as $f) {
        if (substr($f, strlen($base) + 1) === $id) $chosen = $f;
    }
    if ($chosen === null) pq_reply('No such revision');
    $bytes = file_get_contents($chosen);
    if ($bytes === false) pq_reply('Cannot read that revision');
    if ($action === 'fetch') {
        // The size first: the bytes may hold "@@" themselves, and a reply cut short shows.
        http_response_code(200);
        echo '@@ok@@' . strlen($bytes) . '@@' . $bytes;
        exit;
    }
    $error = pq_write_page($c, $root, $target, $bytes);
    flock($lock, LOCK_UN);
    if ($error !== '') pq_reply($error);
    pq_log('restored ' . $target . ' from ' . $id);
    pq_reply('Updated');
}

function pq_answer_post(array $c, string $root, string $address): void {
    $fields = pq_parse_fields(pq_read_body($c), true);
    $kind = pq_check_post_form($fields);
    $device = pq_find($fields, 'device');
    pq_authenticate($c, pq_find($fields, 'passkey'), pq_find($fields, 'hash'), $address, $device);
    if ($kind === 'verify') pq_reply('ok');
    if ($kind === 'device') pq_device_token($c, $device);
    if ($kind === 'publish') pq_publish($c, $root, $address, $fields);
    pq_revisions($c, $root, $fields, $kind);
}

function pq_answer_get(array $c, string $address): void {
    $fields = pq_parse_fields((string)($_SERVER['QUERY_STRING'] ?? ''), false);
    $device = pq_find($fields, 'device');
    switch (pq_find($fields, 'type')) {
        case 'check':
            pq_check($c);
        case 'passkey':
            pq_reply(pq_issue_device_key($c, $device) ?? pq_issue_key($c, $address));
        case 'email':
            pq_email($c);
        case 'verify':
        case 'device':
            $passkey = pq_find($fields, 'passkey');
            $hash = pq_find($fields, 'hash');
            if ($passkey === null || $hash === null) pq_reply('Incomplete request');
            pq_authenticate($c, $passkey, $hash, $address, $device);
            if (pq_find($fields, 'type') === 'device') pq_device_token($c, $device);
            pq_reply('ok');
        case 'version':
            pq_reply('ok@@pagequill-php ' . PQ_VERSION);
        default:
            pq_reply('Unknown request');
    }
}

// ---- dispatch -----------------------------------------------------------------------------

function pq_main(): void {
    $method = (string)($_SERVER['REQUEST_METHOD'] ?? 'GET');
    if (strlen((string)($_SERVER['REQUEST_URI'] ?? '')) > PQ_MAX_ADDRESS) pq_reply('Address too long', 414);
    if ($method !== 'GET' && $method !== 'POST') {
        // HEAD too: it would issue a pass key whose number nobody sees.
        header('Allow: GET, POST');
        pq_reply('Method not allowed', 405);
    }
    $siteRoot = realpath(dirname(__DIR__));
    if ($siteRoot === false) pq_reply('The site script cannot find its site folder');
    $config = pq_load_config($siteRoot);
    pq_remove_stale_temp_files($config);
    $address = (string)($_SERVER['REMOTE_ADDR'] ?? '');
    if ($method === 'POST') pq_answer_post($config, $siteRoot, $address);
    pq_answer_get($config, $address);
}

pq_main();
