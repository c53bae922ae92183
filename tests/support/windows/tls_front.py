#!/usr/bin/env python3
"""TLS in front of a test server that listens in the clear.

Windows test programs run under Wine cannot serve TLS themselves: Qt's Windows TLS
backend hands its server key to the system as PKCS#12 under an empty password, and
Wine does not import it. Their HttpsTestServer then listens in the clear and starts
this front as a native program. The front takes the TLS connections, with the same
certificate and the same ALPN offer, and hands each one to the server as a plain
connection whose first line names the protocol agreed ("TESSARO-FRONT h2\\r\\n", or
nothing after the word when none was). Bytes then pass both ways unchanged; an
orderly end and an abort are passed on as such.

The front writes its port to PORT_FILE once it listens. It holds a connection of its
own to the server, which says "TESSARO-LIFELINE" and nothing more, and ends when the
server closes it: when the server goes away, or the program that holds it ends.
"""
import argparse
import fcntl
import os
import select
import socket
import ssl
import struct
import sys
import termios
import threading
import time


def abort(sock):
    # A reset, not an orderly end: what a test server's abort() looks like to a client.
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


def wait_until_sent(sock, seconds=2.0):
    # Wine's client can take the end of the connection before the last records that
    # were already on their way, and a body that the end delimits comes out short: the
    # end follows once the client has acknowledged everything.
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            unsent = struct.unpack("i", fcntl.ioctl(sock.fileno(), termios.TIOCOUTQ, b"\0\0\0\0"))[0]
        except OSError:
            return
        if unsent == 0:
            return
        time.sleep(0.005)


def serve(raw, context, inner_port):
    try:
        client = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()  # the client refused the certificate, or went away
        return
    protocol = client.selected_alpn_protocol() or ""
    try:
        inner = socket.create_connection(("127.0.0.1", inner_port))
    except OSError:
        abort(client)
        return
    inner.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    inner.sendall(b"TESSARO-FRONT " + protocol.encode() + b"\r\n")
    client_open = True
    while True:
        watched = [inner] + ([client] if client_open else [])
        readable = [client] if client_open and client.pending() else select.select(watched, [], [], 1.0)[0]
        if client in readable:
            try:
                data = client.recv(65536)
            except (ssl.SSLError, OSError):
                data = b""
            if data:
                inner.sendall(data)
            else:
                client_open = False
                try:
                    inner.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
        if inner in readable:
            try:
                data = inner.recv(256 * 1024)
            except ConnectionResetError:
                abort(client)
                inner.close()
                return
            if not data:
                # An orderly end, without close_notify: Wine's client waits forever on
                # one. The client's own last bytes are read first, so that closing
                # resets nothing it has still to receive.
                wait_until_sent(client)
                try:
                    client.shutdown(socket.SHUT_WR)
                    client.settimeout(2.0)
                    while client.recv(65536):
                        pass
                except (ssl.SSLError, OSError, ValueError):
                    pass
                client.close()
                inner.close()
                return
            try:
                client.sendall(data)
            except OSError:
                abort(inner)
                client.close()
                return


def main():
    # Wine starts the front with every descriptor of the test program: its sockets
    # (which would keep other fronts' lifelines open) and the pipes the test runner
    # reads (which would keep the test from ending while the front lives).
    os.closerange(3, 65536)
    quiet = os.open(os.devnull, os.O_RDWR)
    os.dup2(quiet, 0)
    os.dup2(quiet, 1)

    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--inner-port", type=int, required=True)
    parser.add_argument("--alpn", default="http/1.1")
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    context.set_alpn_protocols([p for p in args.alpn.split(",") if p])

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    written = args.port_file + ".part"

    def tell(port):
        with open(written, "w") as f:
            f.write(str(port))
        os.replace(written, args.port_file)

    try:
        lifeline = socket.create_connection(("127.0.0.1", args.inner_port), timeout=5)
        lifeline.settimeout(None)
    except OSError as error:
        sys.stderr.write("tls_front: cannot reach the server on port %d: %s\n" % (args.inner_port, error))
        tell(0)  # the server tries again with a new socket
        return 1
    lifeline.sendall(b"TESSARO-LIFELINE\r\n")

    def watch():
        try:
            while lifeline.recv(4096):
                pass
        except OSError:
            pass
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()

    tell(listener.getsockname()[1])
    os.dup2(quiet, 2)  # started: nothing more to say
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw, context, args.inner_port), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
