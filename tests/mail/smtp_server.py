# A real SMTP server for the mail tests (aiosmtpd), on 127.0.0.1 only.
# Usage: smtp_server.py <spool dir> <port> [user password]
# Each message is written to <spool>/<n>.eml with the envelope in two
# leading X-Envelope-* lines; "READY" on stdout once it listens; it stops
# when stdin closes.
import logging
import os
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

warnings.simplefilter("ignore")
logging.disable(logging.CRITICAL)

spool, port = sys.argv[1], int(sys.argv[2])
login = (sys.argv[3].encode(), sys.argv[4].encode()) if len(sys.argv) > 4 else None


class Spool:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(spool, "%d.eml" % self.count)
        with open(path + ".part", "wb") as f:
            f.write(b"X-Envelope-From: " + envelope.mail_from.encode() + b"\r\n")
            f.write(b"X-Envelope-To: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
            f.write(envelope.original_content)
        os.rename(path + ".part", path)
        return "250 Message accepted"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and (auth_data.login, auth_data.password) == login
    return AuthResult(success=ok, handled=False)


kwargs = {}
if login:
    kwargs = dict(authenticator=authenticate, auth_required=True, auth_require_tls=False)
controller = Controller(Spool(), hostname="127.0.0.1", port=port, **kwargs)
controller.start()
print("READY", flush=True)
sys.stdin.read()
controller.stop()
