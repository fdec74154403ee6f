#!/usr/bin/env python3
"""KLV writer and walker for MXF test files (SMPTE ST 336 KLV coding, ST 377-1 partitions,
primer, local sets, index table segments and the random index pack).

The writer builds items byte by byte in every BER length form, with fill, run-in and damage on
demand; the walker reads a file the plain way the standard describes (first key behind the
run-in, then item after item by its length) and reports every item with what it decodes. It is
written apart from the program's reader so that the tests can use it as their oracle.

    klv.py walk FILE     prints the walk of FILE as JSON
"""

import json
import struct
import sys

PREFIX = bytes.fromhex("060e2b34")

# Keys as ST 377-1 gives them.
FILL = bytes.fromhex("060e2b34010101010301021001000000")
PRIMER = bytes.fromhex("060e2b34020501010d01020101050100")
RIP = bytes.fromhex("060e2b34020501010d01020101110100")
INDEX_SEGMENT = bytes.fromhex("060e2b34025301010d01020101100100")
PREFACE = bytes.fromhex("060e2b34025301010d01010101012f00")
IDENTIFICATION = bytes.fromhex("060e2b34025301010d01010101013000")
CDCI_DESCRIPTOR = bytes.fromhex("060e2b34025301010d01010101012800")
# An essence element key (ST 379): picture item 15, one element of type 05.
PICTURE_ELEMENT = bytes.fromhex("060e2b34010201010d01030115010500")
SOUND_ELEMENT = bytes.fromhex("060e2b34010201010d01030116010100")
# An SMPTE ST 436 ANC data element (ST 379 data item 17, frame wrapped).
ANC_ELEMENT = bytes.fromhex("060e2b34010201010d01030117010201")
# Operational pattern labels.
OP1A = bytes.fromhex("060e2b34040101010d01020101010900")
OP_ATOM = bytes.fromhex("060e2b34040101020d01020110030000")
# The Sony custom pattern: item complexity 40, package complexity 01.
OP_SONY_CUSTOM = bytes.fromhex("060e2b34040101010d01020140010000")


def set_key(code):
    """A header metadata set key of ST 377-1 (byte 15 tells the set)."""
    return bytes.fromhex("060e2b34025301010d0101010101") + bytes([code, 0x00])


CONTENT_STORAGE = set_key(0x18)
ESSENCE_CONTAINER_DATA = set_key(0x23)
MATERIAL_PACKAGE = set_key(0x36)
SOURCE_PACKAGE = set_key(0x37)
TRACK = set_key(0x3B)
SEQUENCE = set_key(0x0F)
SOURCE_CLIP = set_key(0x11)
TIMECODE_COMPONENT = set_key(0x14)
WAVE_DESCRIPTOR = set_key(0x48)
MULTIPLE_DESCRIPTOR = set_key(0x44)
# Data definitions of sequences and their components.
PICTURE_DEF = bytes.fromhex("060e2b34040101010103020201000000")
SOUND_DEF = bytes.fromhex("060e2b34040101010103020202000000")
TIMECODE_DEF = bytes.fromhex("060e2b34040101010103020101000000")

HEADER, BODY, FOOTER = 2, 3, 4
OPEN_INCOMPLETE, CLOSED_INCOMPLETE, OPEN_COMPLETE, CLOSED_COMPLETE = 1, 2, 3, 4

# Index table segment tags.
TAG_EDIT_UNIT_BYTE_COUNT = 0x3F05
TAG_INDEX_SID = 0x3F06
TAG_BODY_SID = 0x3F07
TAG_SLICE_COUNT = 0x3F08
TAG_DELTA_ENTRIES = 0x3F09
TAG_INDEX_ENTRIES = 0x3F0A
TAG_EDIT_RATE = 0x3F0B
TAG_START = 0x3F0C
TAG_DURATION = 0x3F0D
TAG_POS_TABLE_COUNT = 0x3F0E


# ---------------------------------------------------------------------------------------------
# Writing


def ber(length, size=None):
    """The BER length field of length. size None: the shortest form; 0: the short form (one
    byte); n from 1 to 127: the long form with n length bytes (leading bytes zero, or the value
    cut to its low n bytes when it does not fit)."""
    if size is None:
        if length < 0x80:
            return bytes([length])
        n = max(1, (length.bit_length() + 7) // 8)
        return bytes([0x80 | n]) + length.to_bytes(n, "big")
    if size == 0:
        if not 0 <= length < 0x80:
            raise ValueError("short form holds 0 to 127")
        return bytes([length])
    if not 1 <= size <= 127:
        raise ValueError("long form has 1 to 127 length bytes")
    body = (length & ((1 << (8 * size)) - 1)).to_bytes(size, "big")
    return bytes([0x80 | size]) + body


def klv(key, value, length_size=None, length=None, length_field=None):
    """One item. Damage: length replaces the true value length in the length field; length_field
    replaces the whole field (b"\x80", the long form of no length bytes, for instance)."""
    if len(key) != 16:
        raise ValueError("a key has 16 bytes")
    if length_field is None:
        length_field = ber(len(value) if length is None else length, length_size)
    return key + length_field + value


def fill(total, length_size=4):
    """A KLV fill item of exactly total bytes (key, length field and zero value)."""
    value = total - 16 - 1 - length_size
    if value < 0:
        raise ValueError("fill too short for its key and length")
    return klv(FILL, bytes(value), length_size)


def partition_key(kind, status):
    return bytes.fromhex("060e2b34020501010d010201") + bytes([0x01, kind, status, 0x00])


def batch(labels, item_size=16):
    return struct.pack(">II", len(labels), item_size) + b"".join(labels)


def partition_value(major=1, minor=3, kag=1, this=0, previous=0, footer=0, header_bytes=0, index_bytes=0,
                    index_sid=0, body_offset=0, body_sid=0, op=OP1A, containers=()):
    return (struct.pack(">HHIQQQQQIQI", major, minor, kag, this, previous, footer, header_bytes, index_bytes,
                        index_sid, body_offset, body_sid) + op + batch(list(containers)))


def partition(kind, status, length_size=4, **fields):
    return klv(partition_key(kind, status), partition_value(**fields), length_size)


def local_set_value(entries):
    """Entries of (tag, value) or (tag, value, stored length): 2-byte tag, 2-byte length."""
    out = b""
    for entry in entries:
        tag, value = entry[0], entry[1]
        stored = entry[2] if len(entry) > 2 else len(value)
        out += struct.pack(">HH", tag, stored) + value
    return out


def local_set(key, entries, length_size=4):
    return klv(key, local_set_value(entries), length_size)


def primer_value(pairs, item_length=18, count=None):
    """Pairs of (tag, UL); count replaces the true item count (damage)."""
    body = b"".join(struct.pack(">H", tag) + ul for tag, ul in pairs)
    return struct.pack(">iI", len(pairs) if count is None else count, item_length) + body


def primer(pairs, length_size=4, **damage):
    return klv(PRIMER, primer_value(pairs, **damage), length_size)


def array(elements, element_length=None, count=None):
    """An array (ST 377-1 batch form) of element byte strings; count and element_length replace the
    true ones (damage)."""
    size = len(elements[0]) if elements else 0
    return (struct.pack(">II", len(elements) if count is None else count,
                        size if element_length is None else element_length) + b"".join(elements))


def delta_entry(pos_table_index, slice_number, element_delta):
    return struct.pack(">bBI", pos_table_index, slice_number, element_delta)


def index_entry(temporal_offset, key_frame_offset, flags, stream_offset, slice_offsets=()):
    return (struct.pack(">bbBq", temporal_offset, key_frame_offset, flags, stream_offset)
            + b"".join(struct.pack(">I", o & 0xFFFFFFFF) for o in slice_offsets))


def index_segment_entries(edit_rate=(25, 1), start=0, duration=0, edit_unit_byte_count=None, index_sid=1,
                          body_sid=1, delta_entries=None, index_entries=None, slice_count=None):
    """The local-set entries of an index table segment; lists of tuples for the arrays."""
    entries = [(0x3C0A, bytes(range(16))), (TAG_EDIT_RATE, struct.pack(">ii", *edit_rate)),
               (TAG_START, struct.pack(">q", start)), (TAG_DURATION, struct.pack(">q", duration))]
    if edit_unit_byte_count is not None:
        entries.append((TAG_EDIT_UNIT_BYTE_COUNT, struct.pack(">I", edit_unit_byte_count)))
    entries += [(TAG_INDEX_SID, struct.pack(">I", index_sid)), (TAG_BODY_SID, struct.pack(">I", body_sid))]
    if delta_entries is not None:
        slices = max([d[1] for d in delta_entries], default=0)
        entries.append((TAG_SLICE_COUNT, bytes([slices if slice_count is None else slice_count])))
        entries.append((TAG_DELTA_ENTRIES, array([delta_entry(*d) for d in delta_entries])))
    if index_entries is not None:
        entries.append((TAG_INDEX_ENTRIES, array([index_entry(*e) for e in index_entries])))
    return entries


def index_segment(length_size=4, **fields):
    return local_set(INDEX_SEGMENT, index_segment_entries(**fields), length_size)


# Header metadata sets; uid(n) and umid(n) give fixed identifiers, so files are the same on every run.


def uid(n):
    return bytes.fromhex("5a7e0000000011d3") + struct.pack(">Q", n)


def umid(n):
    return bytes.fromhex("060a2b340101010501010d2013000000") + uid(n)


def preface(instance, content_storage, op=OP1A):
    return local_set(PREFACE, [(0x3C0A, instance), (0x3B03, content_storage), (0x3B09, op)])


def content_storage(instance, packages, essence_data=()):
    return local_set(CONTENT_STORAGE, [(0x3C0A, instance), (0x1901, array(packages, 16)),
                                       (0x1902, array(list(essence_data), 16))])


def essence_container_data(instance, package_umid, index_sid=1, body_sid=1):
    """Links the source package whose essence the container of body_sid holds."""
    return local_set(ESSENCE_CONTAINER_DATA, [(0x3C0A, instance), (0x2701, package_umid),
                                              (0x3F06, struct.pack(">I", index_sid)),
                                              (0x3F07, struct.pack(">I", body_sid))])


def package(key, instance, package_umid, tracks, name="", descriptor=None):
    entries = [(0x3C0A, instance), (0x4401, package_umid), (0x4403, array(tracks, 16))]
    if name:
        entries.append((0x4402, name.encode("utf-16-be")))
    if descriptor is not None:
        entries.append((0x4701, descriptor))
    return local_set(key, entries)


def track(instance, track_id, sequence, edit_rate=(25, 1), origin=0, number=0):
    return local_set(TRACK, [(0x3C0A, instance), (0x4801, struct.pack(">I", track_id)),
                             (0x4804, struct.pack(">I", number)), (0x4B01, struct.pack(">ii", *edit_rate)),
                             (0x4B02, struct.pack(">q", origin)), (0x4803, sequence)])


def sequence(instance, data_def, duration, components):
    return local_set(SEQUENCE, [(0x3C0A, instance), (0x0201, data_def), (0x0202, struct.pack(">q", duration)),
                                (0x1001, array(components, 16))])


def source_clip(instance, data_def, duration, package_umid=bytes(32), track_id=0, start=0):
    return local_set(SOURCE_CLIP, [(0x3C0A, instance), (0x0201, data_def), (0x0202, struct.pack(">q", duration)),
                                   (0x1201, struct.pack(">q", start)), (0x1101, package_umid),
                                   (0x1102, struct.pack(">I", track_id))])


def timecode_component(instance, duration, start, base=25, drop=False):
    return local_set(TIMECODE_COMPONENT, [(0x3C0A, instance), (0x0201, TIMECODE_DEF),
                                          (0x0202, struct.pack(">q", duration)), (0x1501, struct.pack(">q", start)),
                                          (0x1502, struct.pack(">H", base)), (0x1503, bytes([int(drop)]))])


def multiple_descriptor(instance, duration, descriptors, rate=(25, 1)):
    return local_set(MULTIPLE_DESCRIPTOR, [(0x3C0A, instance), (0x3002, struct.pack(">q", duration)),
                                           (0x3001, struct.pack(">ii", *rate)), (0x3F01, array(descriptors, 16))])


def cdci_descriptor(instance, duration, width, height, rate=(25, 1), depth=8, coding=None, track_id=1, aspect=None):
    entries = [(0x3C0A, instance), (0x3006, struct.pack(">I", track_id)), (0x3002, struct.pack(">q", duration)),
               (0x3001, struct.pack(">ii", *rate)),
               (0x3203, struct.pack(">I", width)), (0x3202, struct.pack(">I", height)), (0x320C, b"\x00"),
               (0x3301, struct.pack(">I", depth)), (0x3302, struct.pack(">I", 2))]
    if coding is not None:
        entries.append((0x3201, coding))
    if aspect is not None:
        entries.append((0x320E, struct.pack(">ii", *aspect)))
    return local_set(CDCI_DESCRIPTOR, entries)


def wave_descriptor(instance, duration, channels=1, bits=16, rate=(25, 1), track_id=2, sample_rate=(48000, 1)):
    return local_set(WAVE_DESCRIPTOR, [(0x3C0A, instance), (0x3006, struct.pack(">I", track_id)),
                                       (0x3002, struct.pack(">q", duration)),
                                       (0x3001, struct.pack(">ii", *rate)), (0x3D03, struct.pack(">ii", *sample_rate)),
                                       (0x3D07, struct.pack(">I", channels)), (0x3D01, struct.pack(">I", bits)),
                                       (0x3D0A, struct.pack(">H", channels * bits // 8))])


def anc_packet(line, wrapping, coding, payload, sample_count=None, element_count=None, element_size=1):
    """One packet of an ST 436 ANC data element: line number, wrapping type, sample coding, sample
    count (the payload's length unless given), and the payload as an array of element_size
    elements (its length unless element_count is given)."""
    samples = len(payload) if sample_count is None else sample_count
    count = len(payload) if element_count is None else element_count
    return struct.pack(">HBBHiI", line, wrapping, coding, samples, count, element_size) + payload


def anc_words(did, sdid, words):
    """An 8-bit packet's samples: DID, SDID, data count and the user data words, padded with zeros
    to a multiple of four bytes as ST 436 pads its arrays; and the sample count."""
    samples = bytes([did, sdid, len(words)]) + words
    return samples + bytes(-len(samples) % 4), len(samples)


def anc_element(packets, count=None):
    """An ST 436 ANC data element value: the packet count (that of the list unless given) and the
    packets."""
    return struct.pack(">H", len(packets) if count is None else count) + b"".join(packets)


def rip(entries, length_size=4):
    """The random index pack of (body SID, offset) entries, its overall length last."""
    body = b"".join(struct.pack(">Iq", sid, offset) for sid, offset in entries)
    total = 16 + 1 + length_size + len(body) + 4
    return klv(RIP, body + struct.pack(">I", total), length_size)


class Writer:
    """Builds a file item by item and remembers where each partition starts, so the packs and the
    random index pack can point at each other."""

    def __init__(self, run_in=b""):
        self.data = bytearray(run_in)
        self.run_in = len(run_in)
        self.partitions = []  # (offset after the run-in, body SID)
        self.pack_values = []  # where each pack's value starts

    def tell(self):
        return len(self.data)

    def add(self, item):
        offset = len(self.data)
        self.data += item
        return offset

    def partition(self, kind, status, body_sid=0, index_sid=0, **fields):
        """A partition pack at the current end; this and previous partition are filled in, the footer
        offset later by finish()."""
        offset = self.tell()
        previous = self.partitions[-1][0] if self.partitions else 0
        length_size = fields.pop("length_size", 4)
        value = partition_value(this=offset - self.run_in, previous=previous, body_sid=body_sid, index_sid=index_sid,
                                **fields)
        item = klv(partition_key(kind, status), value, length_size)
        self.partitions.append((offset - self.run_in, body_sid))
        self.pack_values.append(offset + len(item) - len(value))
        return self.add(item)

    def finish(self, with_rip=True, header_names_footer=True):
        """Patches every pack's footer offset (the last partition; in the header pack 0 when
        header_names_footer is false) and adds the random index pack."""
        footer = self.partitions[-1][0]
        for n, value in enumerate(self.pack_values):
            named = footer if n > 0 or header_names_footer else 0
            self.data[value + 24:value + 32] = struct.pack(">q", named)
        if with_rip:
            self.add(rip([(sid, offset) for offset, sid in self.partitions]))
        return bytes(self.data)

    def set_previous(self, partition, previous):
        """Points partition n's previous-partition field at an offset (damage)."""
        value = self.pack_values[partition]
        self.data[value + 16:value + 24] = struct.pack(">q", previous)


# Damage on demand.


def cut(data, length):
    return data[:length]


def overwrite(data, offset, replacement):
    return data[:offset] + replacement + data[offset + len(replacement):]


# ---------------------------------------------------------------------------------------------
# Walking


def looks_like_key(data, offset):
    return data[offset:offset + 4] == PREFIX and offset + 16 <= len(data)


def read_ber(data, offset):
    """(length, bytes of the length field), or None when the field is cut or not a length."""
    if offset >= len(data):
        return None
    first = data[offset]
    if first < 0x80:
        return first, 1
    n = first & 0x7F
    if offset + 1 + n > len(data):
        return None
    return int.from_bytes(data[offset + 1:offset + 1 + n], "big"), 1 + n


def be(data, offset, size, signed=False):
    return int.from_bytes(data[offset:offset + size], "big", signed=signed)


def is_partition(key):
    return (key[:13] == bytes.fromhex("060e2b34020501010d01020101") and key[13] in (2, 3, 4)
            and 1 <= key[14] <= 4 and key[15] == 0)


def decode_partition(value):
    names = ["major_version", "minor_version", "kag_size", "this_partition", "previous_partition",
             "footer_partition", "header_byte_count", "index_byte_count", "index_sid", "body_offset", "body_sid"]
    fields = struct.unpack(">HHiqqqqqiqi", value[:64])
    return dict(zip(names, fields))


def decode_rip(value):
    if len(value) % 12 != 4:
        return None
    return [[be(value, 12 * i, 4, True), be(value, 12 * i + 4, 8, True)] for i in range(len(value) // 12)]


def decode_primer(value):
    count, item_length = struct.unpack(">iI", value[:8])
    if item_length != 18 or count <= 0:
        return []
    items = min(count, (len(value) - 8) // 18)
    return [[be(value, 8 + 18 * k, 2), value[10 + 18 * k:26 + 18 * k].hex()] for k in range(items)]


def decode_local_set(value, value_offset):
    """(tag, device offset, length) of each entry; stops at an entry that does not fit."""
    entries, p = [], 0
    while p + 4 <= len(value):
        tag, length = struct.unpack(">HH", value[p:p + 4])
        if p + 4 + length > len(value):
            break
        entries.append([tag, value_offset + p + 4, length])
        p += 4 + length
    return entries


def decode_array(value):
    count, size = struct.unpack(">II", value[:8])
    return [value[8 + k * size:8 + (k + 1) * size] for k in range(count)]


def decode_index_segment(value, value_offset):
    raw = {tag: value[offset - value_offset:offset - value_offset + length]
           for tag, offset, length in decode_local_set(value, value_offset)}
    rate = struct.unpack(">ii", raw[TAG_EDIT_RATE]) if TAG_EDIT_RATE in raw else (0, 0)
    slice_count = raw[TAG_SLICE_COUNT][0] if TAG_SLICE_COUNT in raw else 0
    out = {
        "edit_rate": list(rate),
        "start": be(raw.get(TAG_START, b""), 0, 8, True),
        "duration": be(raw.get(TAG_DURATION, b""), 0, 8, True),
        "edit_unit_byte_count": be(raw.get(TAG_EDIT_UNIT_BYTE_COUNT, b""), 0, 4, True),
        "index_sid": be(raw.get(TAG_INDEX_SID, b""), 0, 4, True),
        "body_sid": be(raw.get(TAG_BODY_SID, b""), 0, 4, True),
        "slice_count": slice_count,
        "delta_entries": [],
        "index_entries": [],
    }
    if TAG_DELTA_ENTRIES in raw:
        out["delta_entries"] = [[struct.unpack(">b", e[0:1])[0], e[1], be(e, 2, 4, True)]
                                for e in decode_array(raw[TAG_DELTA_ENTRIES])]
    if TAG_INDEX_ENTRIES in raw:
        entries = []
        for e in decode_array(raw[TAG_INDEX_ENTRIES]):
            to, kfo, flags, offset = struct.unpack(">bbBq", e[:11])
            slices = [be(e, 11 + 4 * j, 4, True) for j in range(slice_count)]
            entries.append([to, kfo, flags, offset, slices])
        out["index_entries"] = entries
    return out


def walk(data):
    """Every item from the first key on, as the standard lays a file out."""
    run_in = 0
    while run_in + 16 <= len(data) and not looks_like_key(data, run_in):
        run_in += 1
    result = {"size": len(data), "run_in": run_in, "items": [], "stopped": None}
    offset = run_in
    while offset < len(data):
        if not looks_like_key(data, offset):
            result["stopped"] = {"offset": offset, "reason": "no key"}
            break
        key = data[offset:offset + 16]
        field = read_ber(data, offset + 16)
        if field is None:
            result["stopped"] = {"offset": offset, "reason": "length cut"}
            break
        length, field_size = field
        value_offset = offset + 16 + field_size
        item = {"key_offset": offset, "key": key.hex(), "length_size": field_size, "value_offset": value_offset,
                "value_length": length}
        value = data[value_offset:value_offset + length]
        if len(value) == length:
            if is_partition(key):
                item["partition"] = decode_partition(value + bytes(max(0, 64 - len(value))))
            elif key == RIP:
                item["rip"] = decode_rip(value)
            elif key == PRIMER:
                item["primer"] = decode_primer(value)
            elif key[4] == 0x02 and key[5] == 0x53:
                item["local_set"] = decode_local_set(value, value_offset)
                if key == INDEX_SEGMENT:
                    item["index_segment"] = decode_index_segment(value, value_offset)
        result["items"].append(item)
        offset = value_offset + length
    return result


def main(argv):
    if len(argv) != 3 or argv[1] != "walk":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    json.dump(walk(data), sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
