"""Builds recording files byte by byte, as a test needs them."""
import struct
import zlib

HEADER_BYTES = 1612
BLOCK_BYTES = 7240
BLOCK_MICROS = 7168
SAMPLES = 3584


def channel_record(short_name=b"", comment=b"", colour=0, visible=1, x10=0, offset=0.0, volts_per_div=2.0):
    record = comment.ljust(41, b"\0")[:41] + short_name.ljust(11, b"\0")[:11]
    record += struct.pack("<IBiiddd", colour, visible, x10, 0, offset, 0.0, volts_per_div)
    assert len(record) == 89
    return record


def obd_panel(pid=0, value_index=0, short_name=b"OBD", description=b"OBD", upper=10000.0, lower=0.0, unit=b""):
    record = struct.pack("<BB", pid, value_index) + short_name.ljust(21, b"\0")[:21]
    record += description.ljust(61, b"\0")[:61] + struct.pack("<dd", upper, lower) + unit.ljust(11, b"\0")[:11]
    assert len(record) == 111
    return record


def header(channel_count, channels=None, panels=None):
    channels = channels or [channel_record(b"CH%d" % (k + 1)) for k in range(8)]
    panels = panels or [obd_panel() for _ in range(8)]
    image = struct.pack("<H", 12) + b"VNdat\0" + struct.pack("<I", channel_count) + b"".join(channels) + b"".join(panels)
    assert len(image) == HEADER_BYTES
    return image


def block(samples, obd=()):
    """samples: 3584 stored values; obd: up to 8 (pid, a, b, c, d)."""
    image = struct.pack("<%dH" % SAMPLES, *samples)
    slots = list(obd) + [(0, 0, 0, 0, 0)] * (8 - len(obd))
    image += b"".join(struct.pack("<5B", *slot) for slot in slots)
    image += struct.pack("<8H", *([0xFFFF] * 8)) + struct.pack("<8H", *([0] * 8))
    assert len(image) == BLOCK_BYTES
    return image


def stored(volts, x10=False):
    """The stored value of a voltage (a multiple of 6.25 mV, or of 62.5 mV with x10)."""
    units = round((volts / 10 if x10 else volts) / 0.00625)
    return (units + 6400) | (0x8000 if x10 else 0)


def volts(value):
    v = ((value & 0x7FFF) - 6400) * 0.00625
    return v * 10 if value & 0x8000 else v


def read_recording(path):
    """(channel count, list of 3584-sample tuples) of a file, incomplete last block ignored."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<I", data, 8)[0]
    blocks = (len(data) - HEADER_BYTES) // BLOCK_BYTES
    samples = [struct.unpack_from("<%dH" % SAMPLES, data, HEADER_BYTES + b * BLOCK_BYTES) for b in range(blocks)]
    return count, samples


def probe(kind=0, gain=1.0, offset=0.0, unit=b""):
    """One channel's entry of the trailer's probes record (kind as the program numbers it)."""
    return struct.pack("<Bdd", kind, gain, offset) + bytes([len(unit)]) + unit


CLAMP_10MV_PER_A = probe(2, 100.0, 0.0, b"A")


def math_record(operation, source_a, source_b, name, unit=b"", colour=0, units_per_div=1.0, zero_divisions=0.0,
                enabled=True):
    """The trailer's math record: operation 0 A+B, 1 A-B, 2 AxB, 3 A/B, 4 -A, 5 |A|; sources 0-based;
    the zero line in divisions above the plot's centre."""
    return (struct.pack("<BBBBIdd", 1 if enabled else 0, operation, source_a, source_b, colour, units_per_div,
                        zero_divisions)
            + bytes([len(name)]) + name + bytes([len(unit)]) + unit)


def trailer(records):
    """The trailer after the last whole block: records is a list of (tag, bytes)."""
    body = b"".join(struct.pack("<BH", tag, len(value)) + value for tag, value in records)
    image = b"KVXmeta\0" + struct.pack("<HI", 1, len(body)) + body
    return image + struct.pack("<I", zlib.crc32(image))
