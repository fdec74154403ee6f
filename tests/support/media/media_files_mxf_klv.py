"""MXF files written by the KLV writer (klv.py), each holding one form a reader must take.

Beside every file NAME.mxf lies NAME.expected.json: what the writer put there, so the tests
compare against the writer and not against the reader: the clip's duration, edit rate, timecode
start (frames), tracks and picture size; run_in, the bytes before the header pack; partitions,
each partition's offset as the packs give it (counted after the run-in); frames (groups in the
Sony custom files), each frame's [key offset in the file, value length] per element.
"""

import json
import os

import klv
from klv import uid, umid

RATE = (25, 1)
PATTERN_NAMES = {klv.OP1A: "op1a", klv.OP_ATOM: "opatom", klv.OP_SONY_CUSTOM: "sonycustom"}
# 10:00:00:00 at 25 frames per second.
TIMECODE_START = 10 * 3600 * 25
MATERIAL, SOURCE = umid(1), umid(2)


def item(size):
    """Bytes of an element of size value bytes: key and a four-byte long-form length."""
    return 16 + 5 + size


PICTURE_SIZE, SOUND_SIZE = 120, 40
DELTAS = [(0, 0, 0), (0, 0, item(PICTURE_SIZE))]


class Clip:
    """The header metadata of a clip: a material package with a timecode, a picture and a sound
    track, and a source package (which the essence container data links) with the picture and
    sound tracks of the essence and their two descriptors. sets is a dict of name to set, order
    the usual order of the names."""

    def __init__(self, duration, op=klv.OP1A, rate=RATE):
        self.duration, self.op, self.rate = duration, op, rate
        self.picture_size = (320, 240)
        d = duration
        self.sets = {
            "preface": klv.preface(uid(1), uid(2), op),
            "storage": klv.content_storage(uid(2), [uid(3), uid(4)], [uid(5)]),
            "essence_data": klv.essence_container_data(uid(5), SOURCE),
            "material": klv.package(klv.MATERIAL_PACKAGE, uid(3), MATERIAL, [uid(10), uid(20), uid(30)], "clip"),
            "m_tc_track": klv.track(uid(10), 1, uid(11), rate),
            "m_tc_seq": klv.sequence(uid(11), klv.TIMECODE_DEF, d, [uid(12)]),
            "m_tc": klv.timecode_component(uid(12), d, TIMECODE_START, 25),
            "m_v_track": klv.track(uid(20), 2, uid(21), rate),
            "m_v_seq": klv.sequence(uid(21), klv.PICTURE_DEF, d, [uid(22)]),
            "m_v_clip": klv.source_clip(uid(22), klv.PICTURE_DEF, d, SOURCE, 1),
            "m_a_track": klv.track(uid(30), 3, uid(31), rate),
            "m_a_seq": klv.sequence(uid(31), klv.SOUND_DEF, d, [uid(32)]),
            "m_a_clip": klv.source_clip(uid(32), klv.SOUND_DEF, d, SOURCE, 2),
            "source": klv.package(klv.SOURCE_PACKAGE, uid(4), SOURCE, [uid(40), uid(50)], "essence", uid(62)),
            "s_v_track": klv.track(uid(40), 1, uid(41), rate, number=0x15010500),
            "s_v_seq": klv.sequence(uid(41), klv.PICTURE_DEF, d, [uid(42)]),
            "s_v_clip": klv.source_clip(uid(42), klv.PICTURE_DEF, d),
            "s_a_track": klv.track(uid(50), 2, uid(51), rate, number=0x16010100),
            "s_a_seq": klv.sequence(uid(51), klv.SOUND_DEF, d, [uid(52)]),
            "s_a_clip": klv.source_clip(uid(52), klv.SOUND_DEF, d),
            "descriptors": klv.multiple_descriptor(uid(62), d, [uid(60), uid(61)], rate),
            "picture": klv.cdci_descriptor(uid(60), d, 320, 240, rate),
            "sound": klv.wave_descriptor(uid(61), d, 1, 16, rate),
        }
        self.order = list(self.sets)

    def header(self, order=None):
        """The primer and the sets in the given order of names (names may repeat)."""
        pairs = [(0x3C0A, bytes.fromhex("060e2b34010101010102150200000000"))]
        return klv.primer(pairs) + b"".join(self.sets[name] for name in (order or self.order))

    def expected(self, **more):
        out = {"duration": self.duration, "edit_rate": list(self.rate), "timecode_start": TIMECODE_START,
               "material_tracks": [[1, "timecode"], [2, "picture"], [3, "sound"]],
               "source_tracks": [[1, "picture"], [2, "sound"]], "picture_size": list(self.picture_size),
               "pattern": PATTERN_NAMES[self.op]}
        out.update(more)
        return out


def picture(frame, size=120):
    return bytes([frame & 0xFF]) * size


def sound(frame, size=40):
    return bytes([0x80 | (frame & 0x7F)]) * size


def write_frames(w, first, count, keys=(klv.PICTURE_ELEMENT, klv.SOUND_ELEMENT), sizes=None, skip=()):
    """Frame-wrapped content packages, one element per key; skip holds (frame, component) pairs
    that are left out (damage). Returns each frame's [key offset, value length] per component."""
    frames = []
    for frame in range(first, first + count):
        elements = []
        for component, key in enumerate(keys):
            if (frame, component) in skip:
                continue
            size = sizes[component] if sizes else (PICTURE_SIZE if component == 0 else SOUND_SIZE)
            value = bytes([(frame + component) & 0xFF]) * size
            elements.append([w.add(klv.klv(key, value, 4)), size])
        frames.append(elements)
    return frames


def gop_entries(frames, essence_start, slices=0):
    """Index entries of frames in a GOP of I B B P: (temporal offset, key-frame offset, flags,
    stream offset, slice offsets); stream offsets count from essence_start."""
    out = []
    for n, elements in enumerate(frames):
        kind = n % 4
        temporal = {0: 0, 1: 1, 2: 1, 3: -2}[kind]
        flags = 0xC0 if kind == 0 else (0x22 if kind == 3 else 0x33)
        slice_offsets = [elements[j][0] - elements[0][0] for j in range(1, 1 + slices)]
        out.append((temporal, -kind, flags, elements[0][0] - essence_start, slice_offsets))
    return out


def standard(w, clip, order=None, frames=8):
    """Header with metadata, one body partition of frames, footer with a VBR index, and the RIP.
    Returns the expected frames."""
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, op=clip.op)
    w.add(clip.header(order))
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, op=clip.op)
    start = w.tell()
    found = write_frames(w, 0, frames)
    segment = klv.index_segment(edit_rate=clip.rate, start=0, duration=frames, index_sid=1, body_sid=1,
                                delta_entries=DELTAS,
                                index_entries=gop_entries(found, start))
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, index_sid=1, index_bytes=len(segment), op=clip.op)
    w.add(segment)
    return found


def done(w, clip, frames, **finish):
    data = w.finish(**finish)
    return data, clip.expected(partitions=[offset for offset, _ in w.partitions], run_in=w.run_in, frames=frames)


# --- Header metadata -------------------------------------------------------------------------


def sets_out_of_order():
    """Each package's tracks come before their sequences, the sequences in reverse order, so a
    sequence must go to the track that names it, not to the last track read."""
    clip = Clip(8)
    order = ["preface", "storage", "essence_data", "material", "m_tc_track", "m_v_track", "m_a_track",
             "m_a_seq", "m_a_clip", "m_v_seq", "m_v_clip", "m_tc_seq", "m_tc",
             "source", "s_v_track", "s_a_track", "s_a_seq", "s_a_clip", "s_v_seq", "s_v_clip", "descriptors", "picture",
             "sound"]
    w = klv.Writer()
    return done(w, clip, standard(w, clip, order))


def sets_duplicated():
    """A material track with its sequence and clip, and the picture descriptor, each stored twice
    with the same instance UIDs."""
    clip = Clip(8)
    order = list(clip.order)
    at = order.index("m_v_clip") + 1
    order[at:at] = ["m_v_track", "m_v_seq", "m_v_clip"]
    order.append("picture")
    w = klv.Writer()
    return done(w, clip, standard(w, clip, order))


def orphan_tracks():
    """A track, sequence and clip that no package lists (after the material package), and a source
    package that lists a track no set holds."""
    clip = Clip(8)
    clip.sets["orphan_track"] = klv.track(uid(70), 9, uid(71), RATE)
    clip.sets["orphan_seq"] = klv.sequence(uid(71), klv.PICTURE_DEF, 8, [uid(72)])
    clip.sets["orphan_clip"] = klv.source_clip(uid(72), klv.PICTURE_DEF, 8)
    clip.sets["source"] = klv.package(klv.SOURCE_PACKAGE, uid(4), SOURCE, [uid(40), uid(50), uid(80)], "essence",
                                      uid(62))
    order = list(clip.order)
    at = order.index("m_tc_track")
    order[at:at] = ["orphan_track", "orphan_seq", "orphan_clip"]
    w = klv.Writer()
    return done(w, clip, standard(w, clip, order))


# --- Partition links and the random index pack -------------------------------------------------


def two_bodies(w, clip, frames=(4, 4), footer_index=True):
    """Header, a body partition per entry of frames, footer; the footer carries one VBR segment
    for the whole clip. Returns the expected frames."""
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, op=clip.op)
    w.add(clip.header())
    found, entries, stream = [], [], 0
    for count in frames:
        w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, body_offset=stream, op=clip.op)
        start = w.tell()
        part = write_frames(w, len(found), count)
        entries += [e[:3] + (e[3] + stream,) + e[4:] for e in gop_entries(part, start)]
        stream += w.tell() - start
        found += part
    if footer_index:
        segment = klv.index_segment(edit_rate=clip.rate, start=0, duration=len(found), index_sid=1, body_sid=1,
                                    delta_entries=DELTAS, index_entries=entries)
        w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, index_sid=1, index_bytes=len(segment), op=clip.op)
        w.add(segment)
    else:
        w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, op=clip.op)
    return found


def partition_self_link():
    """The second body partition's previous-partition field points at itself: the backward walk
    from the footer ends there."""
    clip = Clip(8)
    w = klv.Writer()
    found = two_bodies(w, clip)
    w.set_previous(2, w.partitions[2][0])
    return done(w, clip, found)


def partition_cycle():
    """The first body partition points back at the footer, closing a loop footer, body 2, body 1,
    footer."""
    clip = Clip(8)
    w = klv.Writer()
    found = two_bodies(w, clip)
    w.set_previous(1, w.partitions[3][0])
    return done(w, clip, found)


def rip_only():
    """The header's footer field is 0; the random index pack's last entry leads to the footer."""
    clip = Clip(8)
    w = klv.Writer()
    return done(w, clip, two_bodies(w, clip), header_names_footer=False)


def rip_none():
    """No footer offset in the header and no random index pack: the walk goes forwards."""
    clip = Clip(8)
    w = klv.Writer()
    return done(w, clip, two_bodies(w, clip), header_names_footer=False, with_rip=False)


def rip_wrong_key():
    """The header's footer field is 0 and the file ends in a fill item whose last four bytes point
    at the footer pack, not at a random index pack."""
    clip = Clip(8)
    w = klv.Writer()
    found = two_bodies(w, clip)
    data, expected = done(w, clip, found, header_names_footer=False, with_rip=False)
    total = 16 + 5 + 16
    pointer = (len(data) + total - w.partitions[-1][0]).to_bytes(4, "big")
    return data + klv.klv(klv.FILL, bytes(12) + pointer, 4), expected


def rip_empty():
    """The header's footer field is 0 and the random index pack holds no entry."""
    clip = Clip(8)
    w = klv.Writer()
    found = two_bodies(w, clip)
    data, expected = done(w, clip, found, header_names_footer=False, with_rip=False)
    return data + klv.rip([]), expected


def rip_length_outside():
    """The random index pack's overall length (the last four bytes) reaches before the file's
    start; the header's footer field is 0."""
    clip = Clip(8)
    w = klv.Writer()
    found = two_bodies(w, clip)
    data, expected = done(w, clip, found, header_names_footer=False)
    return data[:-4] + (len(data) + 100).to_bytes(4, "big"), expected


# --- Index tables ----------------------------------------------------------------------------


def one_segment_file(clip, entries_of, delta_entries, duration, keys=(klv.PICTURE_ELEMENT, klv.SOUND_ELEMENT),
                     frames=8, sizes=None, skip=()):
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, op=clip.op)
    w.add(clip.header())
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, op=clip.op)
    start = w.tell()
    found = write_frames(w, 0, frames, keys, sizes, skip)
    segment = klv.index_segment(edit_rate=clip.rate, start=0, duration=duration, index_sid=1, body_sid=1,
                                delta_entries=delta_entries, index_entries=entries_of(found, start))
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, index_sid=1, index_bytes=len(segment), op=clip.op)
    w.add(segment)
    return done(w, clip, found)


def doubled(entries):
    """Every entry twice, with temporal and key-frame offsets doubled as writers that count
    fields do."""
    return [(2 * t, 2 * k, f, o, s) for t, k, f, o, s in entries for _ in range(2)]


def index_doubled_entries():
    """A segment of index duration 8 holding 16 entries, each frame's entry twice (entries 0 and 1,
    14 and 15 share their stream offsets)."""
    return one_segment_file(Clip(8), lambda found, start: doubled(gop_entries(found, start)),
                            DELTAS, 8)


def index_doubled_duration():
    """A segment of index duration 16 (twice the clip's duration of 8) holding 16 entries."""
    return one_segment_file(Clip(8), lambda found, start: doubled(gop_entries(found, start)),
                            DELTAS, 16)


def index_multi_slice():
    """Picture of varying size then two sound elements: three slices, each entry carrying the two
    slice offsets; a second body partition's segment has no delta entries (one slice)."""
    clip = Clip(8)
    keys = (klv.PICTURE_ELEMENT, klv.SOUND_ELEMENT, klv.SOUND_ELEMENT[:15] + b"\x02")
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE)
    w.add(clip.header())
    found, stream = [], 0
    for first in (0, 4):
        def segment(part, start):
            if first == 0:
                return klv.index_segment(start=0, duration=4, index_sid=1, body_sid=1,
                                         delta_entries=[(0, 0, 0), (-1, 1, 0), (-1, 2, 0)],
                                         index_entries=gop_entries(part, start, slices=2))
            return klv.index_segment(start=4, duration=4, index_sid=1, body_sid=1,
                                     index_entries=[e[:3] + (e[3] + stream, []) for e in gop_entries(part, start)])
        # The segment goes before the essence it indexes; its length does not depend on the
        # offsets, so a stand-in holds its place until the frames are written.
        length = len(segment([[[0, 0]] * 3] * 4, 0))
        w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, index_sid=1, body_offset=stream, index_bytes=length)
        at = w.add(bytes(length))
        start = w.tell()
        part = []
        for frame in range(first, first + 4):
            part += write_frames(w, frame, 1, keys, sizes=(100 + 7 * frame, SOUND_SIZE, SOUND_SIZE))
        w.data[at:at + length] = segment(part, start)
        stream += w.tell() - start
        found += part
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE)
    return done(w, clip, found)


def index_duration_wrap():
    """Two constant bit-rate segments whose durations (2^31 - 16 and 32) sum past the 32-bit range;
    the essence holds eight edit units."""
    clip = Clip(8)
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE)
    w.add(clip.header())
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1)
    found = write_frames(w, 0, 8)
    unit = item(PICTURE_SIZE) + item(SOUND_SIZE)
    first = klv.index_segment(start=0, duration=2 ** 31 - 16, edit_unit_byte_count=unit, index_sid=1, body_sid=1)
    second = klv.index_segment(start=2 ** 31 - 16, duration=32, edit_unit_byte_count=unit, index_sid=1, body_sid=1)
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, index_sid=1, index_bytes=len(first) + len(second))
    w.add(first)
    w.add(second)
    return done(w, clip, found)


# --- Without an index ------------------------------------------------------------------------


def unindexed(skip=()):
    clip = Clip(10)
    keys = (klv.PICTURE_ELEMENT, klv.SOUND_ELEMENT, klv.SOUND_ELEMENT[:15] + b"\x02")
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE)
    w.add(clip.header())
    w.add(klv.fill(64))
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1)
    found = write_frames(w, 0, 10, keys, sizes=(120, 40, 40), skip=skip)
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE)
    return done(w, clip, found)


def unindexed_op1a():
    """Ten frames of picture and two sound elements in one body partition, no index segment."""
    return unindexed()


def unindexed_missing_element():
    """As the unindexed file, but frame 7 lacks its second sound element."""
    return unindexed(skip={(7, 2)})


# --- The Sony custom pattern -----------------------------------------------------------------


def sony_custom(duration, per_group=50, clip=None, run_in=b"SONY\0\0\0\0"):
    """Eight bytes before the header pack, so every partition offset the packs and the RIP give is
    8 short of the device offset; essence in groups of per_group frames, one picture and one sound
    element per group, every group as long as the first. No index."""
    clip = clip or Clip(duration, op=klv.OP_SONY_CUSTOM)
    w = klv.Writer(run_in=run_in)
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, op=clip.op)
    w.add(clip.header())
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, op=clip.op)
    groups = -(-duration // per_group)
    found = write_frames(w, 0, groups, sizes=(per_group * 12, per_group * 4))
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, op=clip.op)
    data, expected = done(w, clip, found)
    expected["frames_per_group"] = per_group
    expected["groups"] = expected.pop("frames")
    return data, expected


def sony_custom_groups():
    """125 frames in three groups of 50 (the last group padded to the first one's length)."""
    return sony_custom(125)


def sony_custom_one_group():
    """30 frames in a single group: no key repeats."""
    return sony_custom(30)


# --- Ancillary data --------------------------------------------------------------------------


def anc_frames():
    """The ANC data element of each of six frames, and what a reader that keeps the 8-bit packets
    delivers of it: line, VANC, field type (the wrapping type's low nibble), coding (1 luma,
    2 colour difference, 3 both), parity error, DID, SDID and the user data words in hex; and how
    many 10-bit packets it leaves out."""
    def packet(line, wrapping, coding, did, sdid, words):
        payload, samples = klv.anc_words(did, sdid, words)
        return klv.anc_packet(line, wrapping, coding, payload, samples)

    def delivered(line, wrapping, coding, did, sdid, words):
        return {"line": line, "vanc": wrapping >> 4 == 0, "field_type": wrapping & 0x0F,
                "coding": (coding - 4) % 3 + 1, "parity_error": coding >= 10, "did": did, "sdid": sdid,
                "words": words.hex()}

    caption = bytes.fromhex("9669" "4f43" "8e00" "72f4")
    ten_bit = klv.anc_packet(9, 0x02, 7, bytes(range(16)), 12)
    one_bit = klv.anc_packet(11, 0x01, 2, bytes(8))
    padded = klv.anc_packet(13, 0x04, 6, bytes([0x41, 0x07, 0x06]) + b"ABCDEF" + bytes(3), 9)
    frames = [
        # A caption packet on line 9 of the first field.
        (klv.anc_element([packet(9, 0x02, 4, 0x61, 0x01, caption)]),
         [delivered(9, 0x02, 4, 0x61, 0x01, caption)], 0),
        # A 10-bit packet, then an 8-bit one in the horizontal blanking.
        (klv.anc_element([ten_bit, packet(10, 0x11, 5, 0x41, 0x05, b"xyz")]),
         [delivered(10, 0x11, 5, 0x41, 0x05, b"xyz")], 1),
        # No packets.
        (klv.anc_element([]), [], 0),
        # Two packets, the second of the second field with a parity error.
        (klv.anc_element([packet(9, 0x01, 6, 0x61, 0x02, b"\x01\x02"), packet(572, 0x13, 10, 0x45, 0x01, b"Q")]),
         [delivered(9, 0x01, 6, 0x61, 0x02, b"\x01\x02"), delivered(572, 0x13, 10, 0x45, 0x01, b"Q")], 0),
        # A packet, then a 1-bit one that ends the element.
        (klv.anc_element([packet(12, 0x04, 4, 0x60, 0x60, b"tc"), one_bit, packet(14, 0x04, 4, 0x61, 0x01, b"n")]),
         [delivered(12, 0x04, 4, 0x60, 0x60, b"tc")], 0),
        # Sample count 9 in a 12-byte array.
        (klv.anc_element([padded]), [delivered(13, 0x04, 6, 0x41, 0x07, b"ABCDEF")], 0),
    ]
    return frames


def anc_data(clip=None, with_picture=True):
    """Six frames of a picture element (unless without) and an ST 436 ANC data element each, with
    a VBR index in the footer."""
    clip = clip or Clip(6)
    anc = anc_frames()
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, op=clip.op)
    w.add(clip.header())
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, op=clip.op)
    start = w.tell()
    found = []
    for frame, (element, _, _) in enumerate(anc):
        elements = [[w.add(klv.klv(klv.PICTURE_ELEMENT, picture(frame), 4)), PICTURE_SIZE]] if with_picture else []
        found.append(elements + [[w.add(klv.klv(klv.ANC_ELEMENT, element, 4)), len(element)]])
    entries = [(0, 0, 0xC0, elements[0][0] - start, []) for elements in found]
    deltas = [(0, 0, 0), (0, 0, item(PICTURE_SIZE))] if with_picture else [(0, 0, 0)]
    segment = klv.index_segment(edit_rate=clip.rate, start=0, duration=len(found), index_sid=1, body_sid=1,
                                delta_entries=deltas, index_entries=entries)
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, index_sid=1, index_bytes=len(segment), op=clip.op)
    w.add(segment)
    data, expected = done(w, clip, found)
    expected["anc"] = [{"packets": packets, "ten_bit": ten_bit} for _, packets, ten_bit in anc]
    return data, expected


# --- Clips as the MXF containers open them ----------------------------------------------------
#
# The picture of these clips carries a coding label the encoding tables know, so that a container
# recognises it: JPEG 2000 in the OP1a files, the Sony MPEG-4 proxy in the Sony custom ones.

JPEG2000 = bytes.fromhex("060e2b340401010a0401020203010102")
SONY_PROXY = bytes.fromhex("060e2b34040101030401020201200204")


def timecode_text(frames, base):
    """A non-drop timecode of a frame count."""
    return "%02d:%02d:%02d:%02d" % (frames // (3600 * base) % 24, frames // (60 * base) % 60, frames // base % 60,
                                    frames % base)


def container_clip(duration, op=klv.OP1A, rate=RATE, start=0, origins=(0, 0), size=(320, 240), coding=JPEG2000,
                   bits=16, timecode_base=25):
    """A clip whose material package starts start frames into the essence, whose source tracks
    have the origins (picture, sound), with a picture of the size and coding and sound of the
    bits."""
    clip = Clip(duration, op=op, rate=rate)
    d = duration
    clip.sets["m_tc"] = klv.timecode_component(uid(12), d, TIMECODE_START, timecode_base)
    clip.sets["m_v_clip"] = klv.source_clip(uid(22), klv.PICTURE_DEF, d, SOURCE, 1, start=start)
    clip.sets["m_a_clip"] = klv.source_clip(uid(32), klv.SOUND_DEF, d, SOURCE, 2, start=start)
    clip.sets["s_v_track"] = klv.track(uid(40), 1, uid(41), rate, origin=origins[0], number=0x15010500)
    clip.sets["s_a_track"] = klv.track(uid(50), 2, uid(51), rate, origin=origins[1], number=0x16010100)
    clip.sets["picture"] = klv.cdci_descriptor(uid(60), d, *size, rate, coding=coding, aspect=(4, 3))
    clip.picture_size = size
    clip.sets["sound"] = klv.wave_descriptor(uid(61), d, 1, bits, rate)
    return clip


def container_expected(expected, clip, start=0, timecode_base=25, **more):
    expected.update(start_offset=start, start_timecode=timecode_text(TIMECODE_START + start, timecode_base), **more)
    return expected


def op1a_file(start=0, origins=(0, 0)):
    clip = container_clip(8, start=start, origins=origins)
    w = klv.Writer()
    data, expected = done(w, clip, standard(w, clip))
    return data, container_expected(expected, clip, start, origins=list(origins))


def op1a_origins():
    """Eight frames of picture and sound; the picture's source track has origin 1, the sound's 3."""
    return op1a_file(origins=(1, 3))


def op1a_start_offset():
    """As above, with a material package that starts 2 frames into the essence."""
    return op1a_file(start=2, origins=(1, 3))


def sound_only(clip):
    """The clip made a clip of sound: its packages without the picture track, the source package
    described by the sound descriptor alone. The order of its sets."""
    clip.sets["material"] = klv.package(klv.MATERIAL_PACKAGE, uid(3), MATERIAL, [uid(10), uid(30)], "clip")
    clip.sets["source"] = klv.package(klv.SOURCE_PACKAGE, uid(4), SOURCE, [uid(50)], "essence", uid(61))
    return [name for name in clip.order
            if not name.startswith(("m_v_", "s_v_")) and name not in ("descriptors", "picture")]


def op1a_sound_only():
    """Eight frames of sound and no picture track or descriptor; no index."""
    clip = container_clip(8)
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE)
    w.add(clip.header(sound_only(clip)))
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1)
    found = write_frames(w, 0, 8, keys=(klv.SOUND_ELEMENT,), sizes=(SOUND_SIZE,))
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE)
    return done(w, clip, found)


def sony_proxy(duration, rate, per_group, size, timecode_base, start=0):
    clip = container_clip(duration, op=klv.OP_SONY_CUSTOM, rate=rate, start=start, size=size, coding=SONY_PROXY,
                          bits=8, timecode_base=timecode_base)
    # Eight zero bytes before the header pack: what tells these files by their content.
    data, expected = sony_custom(duration, per_group, clip, run_in=bytes(8))
    return data, container_expected(expected, clip, start, timecode_base)


def sony_proxy_25():
    """The PAL MPEG-4 proxy (352x288) at 25 frames per second: 125 frames in GOPs of 50, 8-bit
    sound."""
    return sony_proxy(125, (25, 1), 50, (352, 288), 25)


def sony_proxy_2997():
    """The NTSC MPEG-4 proxy (352x240) at 30000/1001: 300 frames in GOPs of 60."""
    return sony_proxy(300, (30000, 1001), 60, (352, 240), 30)


def sony_proxy_start_offset():
    """As the PAL proxy, with a material package that starts 10 frames into the essence."""
    return sony_proxy(125, (25, 1), 50, (352, 288), 25, start=10)


def op1a_anc():
    """The ANC file's frames in a clip whose picture the tables know, starting 1 frame into the
    essence."""
    data, expected = anc_data(container_clip(6, start=1))
    return data, container_expected(expected, None, 1)


def opatom_sound(sets, channels, bits, extra_bytes=0, sample_rate=(48000, 1)):
    """A sound file of an OP-Atom clip: its sound descriptor, and the essence clip-wrapped in one
    element of sets sample sets (and extra_bytes more), each sample the low bytes of its sample
    set's number and its channel (the bytes of set n, channel c, sample byte b: (3n + c + b) mod
    256). No index."""
    clip = Clip(sets, op=klv.OP_ATOM)
    clip.sets["sound"] = klv.wave_descriptor(uid(61), sets, channels, bits, RATE, sample_rate=sample_rate)
    order = sound_only(clip)
    width = bits // 8
    essence = bytes((3 * n + c + b) & 0xFF for n in range(sets) for c in range(channels) for b in range(width))
    essence += bytes(extra_bytes)
    w = klv.Writer()
    w.partition(klv.HEADER, klv.CLOSED_COMPLETE, op=clip.op)
    w.add(clip.header(order))
    w.partition(klv.BODY, klv.CLOSED_COMPLETE, body_sid=1, op=clip.op)
    at = w.add(klv.klv(klv.SOUND_ELEMENT, essence, 4))
    w.partition(klv.FOOTER, klv.CLOSED_COMPLETE, op=clip.op)
    data, expected = done(w, clip, [[[at, len(essence)]]])
    expected.update(essence_offset=at + 16 + 5, essence_length=len(essence), channels=channels, bits=bits)
    return data, expected


def opatom_pcm24_stereo():
    """30000 sample sets of two 24-bit channels at 48 kHz."""
    return opatom_sound(30000, 2, 24)


def opatom_pcm16_partial():
    """100 sample sets of one 16-bit channel and a byte of a next one."""
    return opatom_sound(100, 1, 16, extra_bytes=1)


def opatom_pcm16_rate_fraction():
    """100 sample sets of 16-bit mono at a sample rate of 96000/2."""
    return opatom_sound(100, 1, 16, sample_rate=(96000, 2))


def opatom_pcm20():
    """100 sample sets of 20-bit mono, stored in 2 bytes: a width the stream cannot take."""
    return opatom_sound(100, 1, 20)


def opatom_pcm16_empty():
    """16-bit mono whose essence element holds no sample set: an essence length of 0."""
    return opatom_sound(0, 1, 16)


def opatom_anc():
    """The data file of an OP-Atom clip: the six ST 436 ANC data elements of the ANC file alone,
    one per frame, with a VBR index in the footer."""
    return anc_data(Clip(6, op=klv.OP_ATOM), with_picture=False)


# One line each; the builders' comments say more.
FILES = {
    # Two tracks of each package precede their sequences, which come in reverse order.
    "mxf_klv_sets_out_of_order.mxf": sets_out_of_order,
    # A material track with its sequence and clip, and the picture descriptor, stored twice.
    "mxf_klv_sets_duplicated.mxf": sets_duplicated,
    # A track no package lists, and a source package listing a track that is not there.
    "mxf_klv_orphan_tracks.mxf": orphan_tracks,
    # The second body partition's previous-partition field points at itself.
    "mxf_klv_partition_self_link.mxf": partition_self_link,
    # The first body partition points back at the footer: footer, body 2, body 1, footer.
    "mxf_klv_partition_cycle.mxf": partition_cycle,
    # Header footer field 0; the RIP's last entry is the footer.
    "mxf_klv_rip_only.mxf": rip_only,
    # Header footer field 0 and no RIP: only a forward walk finds the partitions.
    "mxf_klv_rip_none.mxf": rip_none,
    # Header footer field 0; the last four bytes (of a fill item) point at the footer pack.
    "mxf_klv_rip_wrong_key.mxf": rip_wrong_key,
    # Header footer field 0; a RIP without entries.
    "mxf_klv_rip_empty.mxf": rip_empty,
    # Header footer field 0; the RIP's overall length reaches before the file's start.
    "mxf_klv_rip_length_outside.mxf": rip_length_outside,
    # 8 frames, index duration 8, 16 entries: every frame listed twice.
    "mxf_klv_index_doubled_entries.mxf": index_doubled_entries,
    # 8 frames, index duration 16, 16 entries: every frame counted twice.
    "mxf_klv_index_doubled_duration.mxf": index_doubled_duration,
    # Three slices with slice offsets, then a later segment with one slice only.
    "mxf_klv_index_multi_slice.mxf": index_multi_slice,
    # Two CBR segments whose durations sum past 2^31 - 1.
    "mxf_klv_index_duration_wrap.mxf": index_duration_wrap,
    # Ten frames of picture and two sounds, no index segment.
    "mxf_klv_unindexed_op1a.mxf": unindexed_op1a,
    # As the unindexed file, frame 7 lacking its second sound element.
    "mxf_klv_unindexed_missing_element.mxf": unindexed_missing_element,
    # Sony custom: offsets 8 short, 125 frames in three groups of 50.
    "mxf_klv_sony_custom_groups.mxf": sony_custom_groups,
    # Sony custom: offsets 8 short, 30 frames in one group.
    "mxf_klv_sony_custom_one_group.mxf": sony_custom_one_group,
    # Six frames of picture and ST 436 ANC data: 8-bit, 10-bit, padded and malformed packets.
    "mxf_klv_anc_data.mxf": anc_data,
    # OP1a with a coding the tables know; source track origins 1 (picture) and 3 (sound).
    "mxf_klv_op1a_origins.mxf": op1a_origins,
    # As above, the material package starting 2 frames into the essence.
    "mxf_klv_op1a_start_offset.mxf": op1a_start_offset,
    # The ANC file's frames with a picture the tables know, starting 1 frame in.
    "mxf_klv_op1a_anc.mxf": op1a_anc,
    # OP1a sound without a picture.
    "mxf_klv_op1a_sound_only.mxf": op1a_sound_only,
    # Sony custom MPEG-4 proxies behind 8 zero bytes: PAL at 25, NTSC at 30000/1001, and PAL
    # starting 10 frames in.
    "mxf_klv_sony_proxy_25.mxf": sony_proxy_25,
    "mxf_klv_sony_proxy_2997.mxf": sony_proxy_2997,
    "mxf_klv_sony_proxy_start_offset.mxf": sony_proxy_start_offset,
    # An OP-Atom data file of ST 436 ANC data, indexed.
    "mxf_klv_opatom_anc.mxf": opatom_anc,
    # OP-Atom sound files, clip-wrapped: 24-bit stereo, 16-bit mono with a partial sample set,
    # 16-bit mono at 96000/2, 20-bit mono, and 16-bit mono without a sample set.
    "mxf_klv_opatom_pcm24_stereo.mxf": opatom_pcm24_stereo,
    "mxf_klv_opatom_pcm16_partial.mxf": opatom_pcm16_partial,
    "mxf_klv_opatom_pcm16_rate_fraction.mxf": opatom_pcm16_rate_fraction,
    "mxf_klv_opatom_pcm20.mxf": opatom_pcm20,
    "mxf_klv_opatom_pcm16_empty.mxf": opatom_pcm16_empty,
}


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def write_once(target, produce):
    """Makes target through a temporary name, so a run cut short leaves no half file."""
    if os.path.exists(target):
        return
    partial = target + ".partial"
    produce(partial)
    os.replace(partial, target)


def make(out_dir, ffmpeg):
    for name, build in FILES.items():
        target = os.path.join(out_dir, name)
        if os.path.exists(target):
            continue
        data, expected = build()
        text = json.dumps(expected, indent=1, sort_keys=True) + "\n"
        write_once(os.path.splitext(target)[0] + ".expected.json", lambda path, t=text: write_bytes(path, t.encode()))
        write_once(target, lambda path, d=data: write_bytes(path, d))
