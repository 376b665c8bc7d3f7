#!/usr/bin/env python3
"""What a user might write instead of velkor24-decode --json OUT --listing OUT: the same work
in plain Python 3 (split on FEND, unescape, timestamps, both beacon kinds, JSON Lines and the
hex listing), kept only to compare speeds in bench/end-to-end."""
import json
import struct
import sys
import time

KIND0 = struct.Struct('<I16H6hBI2h3hI6H2h')     # payload bytes 4..86
KIND1 = struct.Struct('<I7I3B6H9BIB4IH3IB2II6BHBH2I')  # payload bytes 4..126
TENTHS0 = {23, 24, 34, 35}


def utc(seconds):
    return time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(seconds))


def main(path, json_out, listing_out):
    data = open(path, 'rb').read()
    rx_time, counts, rows, listing = '', [0, 0], ([], []), []
    for piece in data.split(b'\xc0')[:-1]:
        if not piece:
            continue
        body = piece.replace(b'\xdb\xdc', b'\xc0').replace(b'\xdb\xdd', b'\xdb')
        if body[0] == 9:
            rx_time = body[1:20].decode('latin-1')
            continue
        listing.append('%03d | %s \r\n' % (len(body) - 1, body.hex(' ').upper()))
        kind = body[5] if len(body) > 5 else -1
        if len(body) == 97 and kind == 0:
            fields = KIND0.unpack_from(body, 5)
            times = (fields[0], fields[24], fields[30])
            values = [v for i, v in enumerate(fields) if i not in (0, 24, 30)]
            values = [v / 10 if i in TENTHS0 and v % 10 else v // 10 if i in TENTHS0 else v
                      for i, v in enumerate(values)] + [0] * 48
        elif len(body) == 137 and kind == 1:
            fields = KIND1.unpack_from(body, 5)
            times = (fields[0], fields[26], fields[39])
            values = [0] * 36 + [v for i, v in enumerate(fields) if i not in (0, 26, 39)]
        else:
            continue
        counts[kind] += 1
        rows[kind].append(json.dumps({'kind': kind, 'slot': counts[kind], 'rx_time': rx_time,
                                      'eps_time': utc(times[0]), 'com_time': utc(times[1]),
                                      'obc_time': utc(times[2]), 'values': values},
                                     separators=(',', ':')) + '\n')
    with open(json_out, 'w') as out:
        out.writelines(rows[0] + rows[1])
    with open(listing_out, 'w', newline='') as out:
        out.writelines(listing)


if __name__ == '__main__':
    main(*sys.argv[1:4])
