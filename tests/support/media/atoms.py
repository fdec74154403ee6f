"""Writes and walks QuickTime / ISO base media atoms for the MOV reader's tests.

The writer knows the layouts from ISO/IEC 14496-12 and the QuickTime file format, written here
apart from the C++ reader so that each checks the other. Every builder returns bytes; a movie
built with movie() also returns what a reader must find in it (sample times, offsets, sizes).
Damage on demand: forced size and count fields (size=, count=), 64-bit sizes (large=), and the
helpers cut(), poke32() and find().
"""

import struct
import zlib

# --- integers -------------------------------------------------------------------------------


def u8(v):
    return struct.pack(">B", v & 0xFF)


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def u24(v):
    return struct.pack(">I", v & 0xFFFFFF)[1:]


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def i32(v):
    return struct.pack(">i", v)


def u64(v):
    return struct.pack(">Q", v & 0xFFFFFFFFFFFFFFFF)


def i64(v):
    return struct.pack(">q", v)


def fourcc(kind):
    code = kind.encode("latin-1") if isinstance(kind, str) else bytes(kind)
    if len(code) != 4:
        raise ValueError("a type has four bytes: %r" % (kind,))
    return code


# --- atoms ----------------------------------------------------------------------------------


def atom(kind, *parts, size=None, large=False):
    """An atom of the type around the parts. large: the extended 64-bit size form. size: the
    value written in the size field (the 32-bit one, or the extended one when large)."""
    content = b"".join(parts)
    if large:
        total = 16 + len(content) if size is None else size
        return u32(1) + fourcc(kind) + u64(total) + content
    total = 8 + len(content) if size is None else size
    return u32(total) + fourcc(kind) + content


def full(version=0, flags=0):
    """The version byte and 24 flag bits that begin a full atom."""
    return u8(version) + u24(flags)


def _count(entries, count):
    return i32(len(entries) if count is None else count)


# --- sample-table atoms ---------------------------------------------------------------------


def stts(entries, count=None, version=0):
    """entries: (sample count, duration)."""
    return atom("stts", full(version), _count(entries, count), *(u32(n) + u32(d) for n, d in entries))


def ctts(entries, count=None, version=0):
    """entries: (sample count, composition offset); offsets may be negative."""
    return atom("ctts", full(version), _count(entries, count), *(u32(n) + i32(o) for n, o in entries))


def stsc(entries, count=None):
    """entries: (first chunk, 1-based; samples per chunk) or with a description index."""
    rows = [e if len(e) == 3 else (e[0], e[1], 1) for e in entries]
    return atom("stsc", full(), _count(rows, count), *(u32(c) + u32(n) + u32(d) for c, n, d in rows))


def stsz(sizes=(), constant=0, count=None):
    """Per-sample sizes, or a constant size with a count."""
    n = len(sizes) if count is None else count
    listed = b"".join(u32(s) for s in sizes) if constant == 0 else b""
    return atom("stsz", full(), u32(constant), u32(n), listed)


def stco(offsets, count=None):
    return atom("stco", full(), _count(offsets, count), *(u32(o) for o in offsets))


def co64(offsets, count=None):
    return atom("co64", full(), _count(offsets, count), *(u64(o) for o in offsets))


def stss(numbers, count=None):
    return atom("stss", full(), _count(numbers, count), *(u32(n) for n in numbers))


def stps(numbers, count=None):
    return atom("stps", full(), _count(numbers, count), *(u32(n) for n in numbers))


def sample_entry(code, specific=b"", data_reference=1, size=None):
    """One stsd entry: size, format, six reserved bytes, data reference index, own part."""
    body = fourcc(code) + bytes(6) + u16(data_reference) + specific
    return u32(4 + len(body) if size is None else size) + body


def stsd(entries, count=None):
    return atom("stsd", full(), _count(entries, count), *entries)


def tmcd_specific(flags=0, timescale=25, frame_duration=1, frames=25, length=None):
    """The timecode description's own part: reserved, flags, time scale, frame duration, number
    of frames and three reserved bytes (20 bytes; length cuts it)."""
    part = u32(0) + i32(flags) + i32(timescale) + i32(frame_duration) + u8(frames) + bytes(3)
    return part if length is None else part[:length]


def visual_specific(width=16, height=16, depth=24, extra=b"", version=0, palette=None):
    """A video sample description's own part (QuickTime layout): the colour table id (0 with a
    stored palette, else -1), the palette (color_table()) and the extension atoms."""
    table_id = u16(0) if palette is not None else u16(0xFFFF)
    return (
        u16(version) + u16(0) + b"appl" + u32(0) + u32(0) + u16(width) + u16(height)
        + u32(0x00480000) + u32(0x00480000) + u32(0) + u16(1) + bytes(32) + u16(depth) + table_id
        + (palette or b"") + extra
    )


def color_table(colours, seed=0, flags=0x8000, size=None):
    """A stored colour table: seed, flags, entries less one, then per entry a value and 16-bit
    red, green and blue, each 8-bit level repeated in both bytes."""
    body = u32(seed) + u16(flags) + u16(len(colours) - 1 if size is None else size)
    for i, (r, g, b) in enumerate(colours):
        body += u16(i) + u16(r * 0x101) + u16(g * 0x101) + u16(b * 0x101)
    return body


def pasp(horizontal, vertical):
    return atom("pasp", i32(horizontal), i32(vertical))


def fiel(count, ordering):
    return atom("fiel", u8(count), u8(ordering))


def ares(resolution_id):
    """Avid's resolution atom: 8 bytes, the resolution id, then what the reader passes over."""
    return atom("ARES", b"ARES", u32(1), u32(resolution_id), bytes(16))


def sound_specific_v0(channels, sample_size, rate, compression_id=0, extra=b""):
    return (u16(0) + u16(0) + u32(0) + u16(channels) + u16(sample_size) + u16(compression_id & 0xFFFF)
            + u16(0) + u32(rate << 16) + extra)


def sound_specific_v1(channels, sample_size, rate, samples_per_packet, bytes_per_packet, bytes_per_frame,
                      compression_id=0, extra=b""):
    return (u16(1) + u16(0) + u32(0) + u16(channels) + u16(sample_size) + u16(compression_id & 0xFFFF)
            + u16(0) + u32(rate << 16) + u32(samples_per_packet) + u32(bytes_per_packet)
            + u32(bytes_per_frame) + u32(2) + extra)


def sound_specific_v2(channels, rate, bits, flags, frames_per_packet=1, bytes_per_packet=0, extra=b""):
    return (u16(2) + u16(0) + u32(0) + u16(3) + u16(16) + u16(0xFFFE) + u16(0) + u32(0x10000) + u32(72)
            + struct.pack(">d", rate) + u32(channels) + u32(0x7F000000) + u32(bits) + u32(flags)
            + u32(bytes_per_packet) + u32(frames_per_packet) + extra)


def descriptor(tag, body, length_bytes=1):
    """An MPEG-4 descriptor: tag, length in 7-bit groups (padded to length_bytes), body."""
    n = len(body)
    groups = []
    for i in range(length_bytes):
        groups.append((n >> (7 * (length_bytes - 1 - i))) & 0x7F)
    data = bytes((g | 0x80) if i < length_bytes - 1 else g for i, g in enumerate(groups))
    return u8(tag) + data + body


def esds(object_type=0x40, stream_type_byte=0x15, audio_config=None, es_flags=0, length_bytes=1):
    """An "esds" atom: ES descriptor, decoder configuration and, given, a 2-byte audio specific
    configuration word."""
    es_body = u16(1) + u8(es_flags)
    if es_flags & 0x80:
        es_body += u16(2)
    if es_flags & 0x20:
        es_body += u16(3)
    specific = descriptor(5, u16(audio_config), length_bytes) if audio_config is not None else b""
    config = u8(object_type) + u8(stream_type_byte) + u24(0) + u32(128000) + u32(128000) + specific
    es = descriptor(3, es_body + descriptor(4, config, length_bytes), length_bytes)
    return atom("esds", full(), es)


def elst(entries, version=0, count=None):
    """entries: (track duration, media time, media rate 16.16); version 1 has 64-bit times."""
    rows = [e if len(e) == 3 else (e[0], e[1], 0x10000) for e in entries]
    if version == 1:
        body = b"".join(u64(d) + i64(t) + i32(r) for d, t, r in rows)
    else:
        body = b"".join(u32(d) + i32(t) + i32(r) for d, t, r in rows)
    return atom("elst", full(version), _count(rows, count), body)


def edts(*children):
    return atom("edts", *children)


def mdhd(timescale, duration, version=0):
    if version == 1:
        times = u64(0) + u64(0) + u32(timescale) + u64(duration)
    else:
        times = u32(0) + u32(0) + u32(timescale) + u32(duration)
    return atom("mdhd", full(version), times, u16(0x55C4), u16(0))


def mvhd(timescale, duration, next_track=2, version=0, created=0, modified=0):
    """created, modified: seconds since 1904."""
    if version == 1:
        times = u64(created) + u64(modified) + u32(timescale) + u64(duration)
    else:
        times = u32(created) + u32(modified) + u32(timescale) + u32(duration)
    matrix = u32(0x10000) + u32(0) + u32(0) + u32(0) + u32(0x10000) + u32(0) + u32(0) + u32(0) + u32(0x40000000)
    return atom("mvhd", full(version), times, u32(0x10000), u16(0x100), bytes(10), matrix, bytes(24), u32(next_track))


IDENTITY = (0x10000, 0, 0, 0x10000)


def tkhd(track_id, duration, width=0, height=0, version=0, rotation=IDENTITY):
    """rotation: the matrix elements a, b, c and d (16.16); the rest is the identity's."""
    if version == 1:
        times = u64(0) + u64(0) + u32(track_id) + u32(0) + u64(duration)
    else:
        times = u32(0) + u32(0) + u32(track_id) + u32(0) + u32(duration)
    a, b, c, d = rotation
    matrix = u32(a) + u32(b) + u32(0) + u32(c) + u32(d) + u32(0) + u32(0) + u32(0) + u32(0x40000000)
    return atom("tkhd", full(version, 0xF), times, bytes(8), u16(0), u16(0), u16(0), u16(0), matrix,
                u32(width << 16), u32(height << 16))


def hdlr(component_type, subtype, name=b""):
    return atom("hdlr", full(), fourcc(component_type), fourcc(subtype), bytes(12), name)


def vmhd():
    return atom("vmhd", full(0, 1), bytes(8))


def smhd():
    return atom("smhd", full(), bytes(4))


def gmhd(with_tmcd=False):
    gmin = atom("gmin", full(), u16(0x40), bytes(6), u16(0), u16(0))
    children = [gmin]
    if with_tmcd:
        children.append(atom("tmcd", atom("tcmi", full(), bytes(20))))
    return atom("gmhd", *children)


def dinf():
    return atom("dinf", atom("dref", full(), u32(1), atom("alis", full(0, 1))))


def udta(items):
    """QuickTime user-data text items: {type: text}; each a length, a language and the text."""
    parts = []
    for kind, text in items.items():
        data = text.encode("latin-1") if isinstance(text, str) else text
        parts.append(atom(kind, u16(len(data)), u16(0), data))
    return atom("udta", *parts)


def text_records(records, count_header=False):
    """A text atom's records: (language, text bytes) each; sizes count the text alone
    (QuickTime) or the 4-byte header too."""
    out = b""
    for language, data in records:
        out += u16(len(data) + (4 if count_header else 0)) + u16(language) + data
    return out


def meta_xml(text):
    return atom("meta", full(), atom("xml ", full(), text.encode("utf-8")))


def cmov(moov_atom):
    """A compressed movie header holding the whole "moov" atom."""
    return atom("cmov", atom("dcom", b"zlib"), atom("cmvd", u32(len(moov_atom)), zlib.compress(moov_atom)))


# --- movie fragments ------------------------------------------------------------------------


def mfhd(sequence):
    return atom("mfhd", full(), u32(sequence))


def tfhd(track_id, base_offset=None, duration=None, size=None, flags=None, base_is_moof=False):
    """A track fragment header: each field written, and its flag set, when given."""
    bits = 0
    fields = b""
    if base_offset is not None:
        bits |= 0x1
        fields += u64(base_offset)
    for bit, value in ((0x8, duration), (0x10, size), (0x20, flags)):
        if value is not None:
            bits |= bit
            fields += u32(value)
    if base_is_moof:
        bits |= 0x20000
    return atom("tfhd", full(0, bits), u32(track_id), fields)


def trex(track_id, duration=0, size=0, flags=0):
    return atom("trex", full(), u32(track_id), u32(1), u32(duration), u32(size), u32(flags))


def trun_flags(count, data_offset=None, first_flags=None, durations=None, sizes=None, flags=None,
               composition=None, version=0):
    """A track run with the fields given, by ISO/IEC 14496-12: data offset (0x001, signed),
    first sample flags (0x004), per-sample duration (0x100), size (0x200), flags (0x400) and
    composition offset (0x800)."""
    bits = 0
    head = b""
    if data_offset is not None:
        bits |= 0x1
        head += i32(data_offset) if data_offset < 0 else u32(data_offset)
    if first_flags is not None:
        bits |= 0x4
        head += u32(first_flags)
    columns = [(0x100, durations), (0x200, sizes), (0x400, flags), (0x800, composition)]
    rows = []
    # Fewer rows than the count when the values given are fewer (a damaged run).
    given = [len(values) for _, values in columns if values is not None]
    for i in range(min(given + [count]) if given else 0):
        row = b""
        for bit, values in columns:
            if values is not None:
                row += i32(values[i]) if values[i] < 0 else u32(values[i])
        rows.append(row)
    for bit, values in columns:
        if values is not None:
            bits |= bit
    return atom("trun", full(version, bits), u32(count), head, *rows)


def trun(data_offset, sizes=None, count=None, composition=None):
    """A track run with a data offset and, given, sample sizes (0x200) and composition offsets
    (0x800)."""
    flags = 0x1
    n = len(sizes) if sizes is not None else (count or 0)
    if sizes is not None:
        flags |= 0x200
    if composition is not None:
        flags |= 0x800
    rows = []
    for i in range(n):
        row = b""
        if sizes is not None:
            row += u32(sizes[i])
        if composition is not None:
            row += u32(composition[i])
        rows.append(row)
    return atom("trun", full(0, flags), u32(n if count is None else count), u32(data_offset), *rows)


# --- damage ---------------------------------------------------------------------------------


def cut(data, length):
    return bytes(data[:length])


def poke32(data, offset, value):
    out = bytearray(data)
    out[offset:offset + 4] = u32(value)
    return bytes(out)


def walk(data, start=0, end=None):
    """The atoms of one level: (type, header start, content start, content size, header size).
    Zero words are filler; a bad size ends the level."""
    end = len(data) if end is None else end
    pos = start
    found = []
    while pos + 8 <= end:
        size = struct.unpack(">I", data[pos:pos + 4])[0]
        if size == 0:
            pos += 4
            continue
        kind = bytes(data[pos + 4:pos + 8])
        header = 8
        if size == 1:
            if pos + 16 > end:
                break
            size = struct.unpack(">q", data[pos + 8:pos + 16])[0]
            header = 16
            if size <= 16:
                break
        elif size < 8:
            break
        found.append((kind, pos, pos + header, size - header, header))
        pos += size
    return found


CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"edts", b"udta", b"moof", b"traf", b"dinf", b"gmhd",
              b"cmov", b"mvex"}


def find(data, path, start=0, end=None):
    """The first atom along the path of types ("moov/trak/mdia"), as walk() gives it, or None."""
    kinds = [fourcc(p) for p in path.split("/")]
    level = walk(data, start, end)
    for i, kind in enumerate(kinds):
        match = next((a for a in level if a[0] == kind), None)
        if match is None:
            return None
        if i == len(kinds) - 1:
            return match
        level = walk(data, match[2], match[2] + match[3])
    return None


# --- whole movies ---------------------------------------------------------------------------


def runs_of(values):
    """Runs of equal values as (count, value), as the run-length tables hold them."""
    runs = []
    for v in values:
        if runs and runs[-1][1] == v:
            runs[-1][0] += 1
        else:
            runs.append([1, v])
    return [(n, v) for n, v in runs]


class Track:
    """A track to write: its kind, samples and how they are chunked and timed.

    kind: "video", "sound", "tmcd", "c608" or "c708".
    durations: one per sample. sizes: one per sample (or constant_size with count).
    chunks: samples per chunk, in order (their sum is the sample count).
    composition: per-sample composition offsets, or None. sync: 1-based numbers, or None.
    edits: elst entries or None; edit_version: 0 or 1. mdhd_version, tkhd_version: 0 or 1.
    track_id: the "tkhd" track ID (the track's position plus one unless given). rotation: the
    matrix elements a, b, c and d.
    """

    def __init__(self, kind, timescale, durations, sizes, chunks, code=None, specific=b"", composition=None,
                 sync=None, edits=None, edit_version=0, mdhd_version=0, constant_size=0, wide_offsets=False,
                 sample_bytes=None, handler=None, track_id=None, tkhd_version=0, rotation=IDENTITY):
        self.kind = kind
        self.track_id = track_id
        self.tkhd_version = tkhd_version
        self.rotation = rotation
        self.timescale = timescale
        self.durations = list(durations)
        self.sizes = list(sizes)
        self.chunks = list(chunks)
        self.code = code or {"video": "avc1", "sound": "twos", "tmcd": "tmcd", "c608": "c608",
                             "c708": "c708"}[kind]
        # The video and sound kinds need a description of their own to be read.
        if not specific and kind == "video":
            specific = visual_specific()
        elif not specific and kind == "sound":
            specific = sound_specific_v0(2, 16, 48000)
        self.specific = specific
        self.composition = composition
        self.sync = sync
        self.edits = edits
        self.edit_version = edit_version
        self.mdhd_version = mdhd_version
        self.constant_size = constant_size
        self.wide_offsets = wide_offsets
        self.sample_bytes = sample_bytes
        self.handler = handler
        if sum(self.chunks) != len(self.sizes):
            raise ValueError("chunks must hold every sample")

    def stts_entries(self):
        return runs_of(self.durations)

    def stsc_entries(self):
        rows = []
        for i, n in enumerate(self.chunks):
            if not rows or rows[-1][1] != n:
                rows.append((i + 1, n))
        return rows

    def sample_data(self, index):
        if self.sample_bytes is not None:
            return self.sample_bytes(index)
        return bytes(((index * 7 + k) & 0xFF) for k in range(self.sizes[index]))

    def stbl(self, chunk_offsets):
        children = [stsd([sample_entry(self.code, self.specific)]), stts(self.stts_entries())]
        if self.composition is not None:
            children.append(ctts(runs_of(self.composition)))
        children.append(stsc(self.stsc_entries()))
        if self.constant_size:
            children.append(stsz(constant=self.constant_size, count=len(self.sizes)))
        else:
            children.append(stsz(self.sizes))
        children.append((co64 if self.wide_offsets else stco)(chunk_offsets))
        if self.sync is not None:
            children.append(stss(self.sync))
        return atom("stbl", *children)

    def trak(self, track_id, movie_timescale, chunk_offsets):
        duration = sum(self.durations)
        if self.kind == "video":
            header, handler = vmhd(), ("mhlr", "vide")
        elif self.kind == "sound":
            header, handler = smhd(), ("mhlr", "soun")
        elif self.kind == "tmcd":
            header, handler = gmhd(with_tmcd=True), ("mhlr", "tmcd")
        else:
            header, handler = gmhd(), ("mhlr", "clcp")
        if self.handler:
            handler = self.handler
        minf = atom("minf", header, hdlr("dhlr", "alis"), dinf(), self.stbl(chunk_offsets))
        mdia = atom("mdia", mdhd(self.timescale, duration, self.mdhd_version), hdlr(*handler), minf)
        movie_duration = duration * movie_timescale // self.timescale
        parts = [tkhd(track_id, movie_duration, version=self.tkhd_version, rotation=self.rotation)]
        if self.edits is not None:
            parts.append(edts(elst(self.edits, self.edit_version)))
        parts.append(mdia)
        return atom("trak", *parts)

    def expected(self, chunk_offsets):
        """What the reader must find: per sample its decode time, offset and size."""
        samples = []
        time = 0
        index = 0
        for chunk, n in enumerate(self.chunks):
            offset = chunk_offsets[chunk]
            for _ in range(n):
                size = self.constant_size or self.sizes[index]
                samples.append({"time": time, "offset": offset, "size": size,
                                "duration": self.durations[index],
                                "composition": self.composition[index] if self.composition else 0})
                offset += size
                time += self.durations[index]
                index += 1
        return {"kind": self.kind, "code": self.code, "timescale": self.timescale, "samples": samples,
                "sync": self.sync}


def movie(tracks, movie_timescale=600, moov_first=False, extra_moov=(), compressed=False, large_mdat=False,
          mvhd_version=0, created=0, modified=0):
    """A whole movie of the tracks: "ftyp", the sample data in one "mdat" (chunks of the tracks
    interleaved, track by track for each chunk index) and the "moov". Returns the bytes and a
    description of every track as a reader must find it."""
    ftyp = atom("ftyp", b"qt  ", u32(0x200), b"qt  ")

    def layout(mdat_start):
        offsets = [[] for _ in tracks]
        data = bytearray()
        chunk_count = max([len(t.chunks) for t in tracks] + [0])
        sample_index = [0] * len(tracks)
        header = 16 if large_mdat else 8
        for c in range(chunk_count):
            for t, track in enumerate(tracks):
                if c >= len(track.chunks):
                    continue
                offsets[t].append(mdat_start + header + len(data))
                for _ in range(track.chunks[c]):
                    data += track.sample_data(sample_index[t])
                    sample_index[t] += 1
        return offsets, atom("mdat", bytes(data), large=large_mdat)

    def moov_atom(offsets):
        duration = max(sum(t.durations) * movie_timescale // t.timescale for t in tracks)
        traks = [t.trak(t.track_id or i + 1, movie_timescale, offsets[i]) for i, t in enumerate(tracks)]
        header = mvhd(movie_timescale, duration, len(tracks) + 1, mvhd_version, created, modified)
        return atom("moov", header, *traks, *extra_moov)

    if moov_first and compressed:
        raise ValueError("a compressed header's size depends on the offsets: write it after the data")
    if moov_first:
        # The "moov" size does not depend on the offsets' values: lay out twice.
        offsets, _ = layout(0)
        size = len(compressed_or_plain(moov_atom(offsets), compressed))
        offsets, mdat = layout(len(ftyp) + size)
        moov = compressed_or_plain(moov_atom(offsets), compressed)
        data = ftyp + moov + mdat
    else:
        offsets, mdat = layout(len(ftyp))
        moov = compressed_or_plain(moov_atom(offsets), compressed)
        data = ftyp + mdat + moov
    described = [t.expected(offsets[i]) for i, t in enumerate(tracks)]
    for i, (d, t) in enumerate(zip(described, tracks)):
        d["edits"] = t.edits
        d["trackId"] = t.track_id or i + 1
    return data, {"movie_timescale": movie_timescale, "tracks": described}


def compressed_or_plain(moov_atom, compressed):
    return atom("moov", cmov(moov_atom)) if compressed else moov_atom
