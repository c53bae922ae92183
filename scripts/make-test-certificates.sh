#!/usr/bin/env bash
# Makes the tests' TLS certificates in FOLDER, as the test server makes them for itself
# (tests/support/HttpsTestServer.cpp): a CA and a server certificate (RSA) for 127.0.0.1
# and localhost signed by it, and in FOLDER/untrusted a second such pair that nothing
# trusts. For test runs whose programs cannot start the openssl command (Windows
# programs under Wine); they read the folder named by TESSARO_TEST_CERTIFICATES.
# Usage: scripts/make-test-certificates.sh FOLDER
set -euo pipefail
folder=${1:?usage: $0 FOLDER}

make_pair() { # make_pair DIR AUTHORITY
  mkdir -p "$1"
  (
    cd "$1"
    printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=critical,CA:FALSE" \
      "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >server.ext
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj "/CN=$2" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 2>/dev/null
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 \
      -extfile server.ext 2>/dev/null
  )
}

make_pair "$folder" "Tessaro Test CA"
make_pair "$folder/untrusted" "Tessaro Untrusted Test CA"
