# Reads one Maildir as another mail program would (Python's mailbox and
# email packages, not our parser) and prints what it found as JSON: per
# message its sender, recipients, subject, body lines, attachments and any
# defects the parser noticed.
# Usage: read_maildir.py <maildir>
import base64
import email.policy
import json
import mailbox
import sys


def read(f):
    return email.message_from_binary_file(f, policy=email.policy.default)


box = mailbox.Maildir(sys.argv[1], factory=read, create=False)
out = []
for key in sorted(box.keys()):
    msg = box[key]
    defects = [type(d).__name__ for part in msg.walk() for d in part.defects]
    body = msg.get_body(preferencelist=("plain",))
    attachments = [
        {"name": part.get_filename(), "type": part.get_content_type(),
         "data": base64.b64encode(part.get_payload(decode=True)).decode()}
        for part in msg.iter_attachments()
    ]
    out.append({
        "from": str(msg["From"]),
        "to": str(msg["To"]),
        "subject": str(msg["Subject"]),
        "body": body.get_content().splitlines() if body is not None else None,
        "attachments": attachments,
        "defects": defects,
    })
json.dump(out, sys.stdout)
