#!/usr/bin/env bash
# Signs a Windows program file in place (Authenticode, SHA-256) with osslsigncode, from
# the certificate and key that these settings give; without them it leaves the file as
# it is and says so in one line. Called by cpack for tessaro-tools.exe and by makensis
# for the uninstaller and the installer (packaging/CMakeLists.txt).
#
#   TESSARO_SIGNING_PKCS12         the PKCS#12 file (.pfx, .p12): certificate, chain and key
#   TESSARO_SIGNING_PASSWORD_FILE  a file whose first line is that file's password, or
#   TESSARO_SIGNING_PASSWORD       the password itself; either way it reaches osslsigncode
#                                  as a file (-readpass), never on a command line that
#                                  other users can read
#   TESSARO_SIGNING_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional): the signature
#                                  then stays valid after the certificate expires
#
# Usage: sign-windows-file.sh FILE
# Exit status: 0 signed or left unsigned as the settings say, 1 signing failed.
set -euo pipefail
file=$1
name=$(basename "$file")
if [ -z "${TESSARO_SIGNING_PKCS12:-}" ]; then
  echo "Not signed: $name (no code-signing certificate given: TESSARO_SIGNING_PKCS12 is not set)"
  exit 0
fi
fail() { echo "Signing $name failed: $*" >&2; exit 1; }
[ -r "$TESSARO_SIGNING_PKCS12" ] || fail "cannot read TESSARO_SIGNING_PKCS12 ($TESSARO_SIGNING_PKCS12)"
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/install-deps.sh --windows)"

if [ -n "${TESSARO_SIGNING_PASSWORD_FILE:-}" ]; then
  [ -r "$TESSARO_SIGNING_PASSWORD_FILE" ] || fail "cannot read TESSARO_SIGNING_PASSWORD_FILE ($TESSARO_SIGNING_PASSWORD_FILE)"
  exec 3<"$TESSARO_SIGNING_PASSWORD_FILE"
elif [ -n "${TESSARO_SIGNING_PASSWORD+set}" ]; then
  # A pipe that only this process and osslsigncode see; printf is the shell's own.
  exec 3< <(printf '%s\n' "$TESSARO_SIGNING_PASSWORD")
else
  fail "neither TESSARO_SIGNING_PASSWORD_FILE nor TESSARO_SIGNING_PASSWORD is set"
fi
timestamp=()
[ -n "${TESSARO_SIGNING_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$TESSARO_SIGNING_TIMESTAMP_URL")

signed="$file.signed"
rm -f "$signed"
if ! log=$(osslsigncode sign -pkcs12 "$TESSARO_SIGNING_PKCS12" -readpass /dev/fd/3 -h sha256 \
             -n "Quorvel Tessaro+ Tools" "${timestamp[@]}" -in "$file" -out "$signed" 2>&1); then
  rm -f "$signed"
  fail "$(printf '%s' "$log" | tail -3 | tr '\n' ' ')"
fi
mv -f "$signed" "$file"
echo "Signed: $name${timestamp:+ (time-stamped)}"
