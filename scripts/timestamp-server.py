#!/usr/bin/env python3
"""A time-stamp authority (RFC 3161) on loopback, for the installer check's signatures.

Usage: timestamp-server.py DIRECTORY PORT_FILE
DIRECTORY holds tsa.crt, tsa.key and ca.crt; each request (a POSTed TimeStampReq) is
answered by `openssl ts -reply` with a token signed by tsa.crt. The port it listens on
is written to PORT_FILE once it listens. Runs until it is ended.
"""
import http.server
import os
import subprocess
import sys
import tempfile

directory, port_file = sys.argv[1], sys.argv[2]
config = os.path.join(directory, "tsa.cnf")
with open(config, "w") as f:
    f.write(f"""[tsa]
default_tsa = throwaway
[throwaway]
dir = {directory}
serial = {directory}/tsa.serial
signer_cert = {directory}/tsa.crt
signer_key = {directory}/tsa.key
certs = {directory}/ca.crt
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha1
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
""")
with open(os.path.join(directory, "tsa.serial"), "w") as f:
    f.write("01\n")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.TemporaryDirectory() as scratch:
            query_file = os.path.join(scratch, "query.tsq")
            reply_file = os.path.join(scratch, "reply.tsr")
            with open(query_file, "wb") as f:
                f.write(query)
            result = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query_file,
                                     "-out", reply_file], capture_output=True)
            if result.returncode != 0:
                sys.stderr.write(result.stderr.decode(errors="replace"))
                self.send_error(500)
                return
            reply = open(reply_file, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".part", port_file)
server.serve_forever()
