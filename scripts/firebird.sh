#!/usr/bin/env bash
# Makes sure the local Firebird 3 server runs and that its SYSDBA password is
# the program's default administrator password. Works with or without an init
# system, and does nothing when all is in place already.
set -euo pipefail

password="pondwhirl"
fb_user="firebird"
guard=/usr/sbin/fbguard
server=/usr/sbin/firebird
sec_db=/var/lib/firebird/3.0/system/security3.fdb
run_dir=/var/run/firebird3.0
lock_dir=/tmp/firebird
pw_file=/etc/firebird/3.0/SYSDBA.password

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

if [ ! -x "$guard" ] || [ ! -x "$server" ]; then
  echo "firebird: the server is not installed ($guard)" >&2
  exit 1
fi

running() { pidof "$server" >/dev/null 2>&1 || pidof "$guard" >/dev/null 2>&1; }
login_ok() {
  fbsvcmgr localhost:service_mgr user SYSDBA password "$1" info_server_version >/dev/null 2>&1
}
wait_for_server() {
  for _ in $(seq 1 50); do
    if fbsvcmgr localhost:service_mgr user SYSDBA password "$password" info_server_version >/dev/null 2>&1; then
      return 0
    fi
    # A server that refuses a wrong password is up; fbsvcmgr itself fails then.
    refusal="$(fbsvcmgr localhost:service_mgr user SYSDBA password "-" info_server_version 2>&1 || true)"
    if grep -qi "password" <<<"$refusal"; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}
fix_perms() {
  $SUDO mkdir -p "$run_dir" "$lock_dir"
  $SUDO chown "$fb_user:$fb_user" "$run_dir" "$lock_dir"
  $SUDO chmod 0770 "$run_dir" "$lock_dir"
  # Files that root left in the lock folder (an embedded attachment) must be
  # usable by the server too.
  $SUDO find "$lock_dir" -mindepth 1 -exec chown "$fb_user:$fb_user" {} + -exec chmod g+rw {} + 2>/dev/null || true
  $SUDO chown -R "$fb_user:$fb_user" /var/lib/firebird/3.0
}
remember_password() {
  if $SUDO test -f "$pw_file"; then
    $SUDO sed -i "s/^ *ISC_PASSWORD=.*/ISC_PASSWORD=\"$password\"/" "$pw_file"
  fi
}

# Everything in place already.
if running && login_ok "$password"; then
  exit 0
fi

if running; then
  # The server runs with another password: change it through the server with
  # the one the package chose at installation.
  old=""
  if $SUDO test -f "$pw_file"; then
    old="$($SUDO sh -c ". '$pw_file'; printf '%s' \"\${ISC_PASSWORD:-}\"")"
  fi
  if [ -n "$old" ] && login_ok "$old"; then
    fbsvcmgr localhost:service_mgr user SYSDBA password "$old" \
      action_modify_user sec_username SYSDBA sec_password "$password" >/dev/null
    remember_password
  fi
  if ! login_ok "$password"; then
    echo "firebird: the running server refuses the SYSDBA password; stop it and run this again" >&2
    exit 1
  fi
  echo "firebird: SYSDBA password set"
  exit 0
fi

# Not running: set the password straight in the security database (no server
# holds it now), then start the guardian, which starts and watches the server.
echo "create or alter user SYSDBA password '$password' using plugin Srp; commit;" \
  | $SUDO isql-fb -q -user SYSDBA "$sec_db" >/dev/null
remember_password
fix_perms

$SUDO rm -f "$run_dir/firebird.pid"
if command -v start-stop-daemon >/dev/null 2>&1; then
  $SUDO start-stop-daemon --start --quiet --chuid "$fb_user" --pidfile "$run_dir/firebird.pid" \
    --exec "$guard" -- -daemon -forever -pidfile "$run_dir/firebird.pid" </dev/null >/dev/null 2>&1 || true
else
  $SUDO setsid su -s /bin/sh "$fb_user" -c "$guard -daemon -forever -pidfile $run_dir/firebird.pid" \
    </dev/null >/dev/null 2>&1 || true
fi

if ! wait_for_server || ! login_ok "$password"; then
  echo "firebird: the server did not start or refuses the SYSDBA password" >&2
  exit 1
fi
echo "firebird: server started"
