"""Runs kvx4100-cli as a process: info, export (CSV, sigrok session), record, bad input.

The tool's path comes in KVX_CLI; the program's (for its scenario check) in KVX_PROGRAM.
"""
import csv
import fcntl
import io
import json
import math
import os
import signal
import socket
import struct
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recording_files as rf  # noqa: E402

CLI = os.environ.get("KVX_CLI", "")
PROGRAM = os.environ.get("KVX_PROGRAM", "")


def run(*args, cwd=None, timeout=120):
    return subprocess.run([CLI, *args], cwd=cwd, capture_output=True, text=True, timeout=timeout)


def write(path, data, repeat=b"", times=0):
    """Writes data, then `repeat` `times` times, without holding the whole file in memory."""
    with open(path, "wb") as f:
        f.write(data)
        for _ in range(times):
            f.write(repeat)
    return path


def scenario(folder, channels, channel_count=8):
    # A deep FIFO: a loaded test machine may keep the tool's reader waiting for
    # longer than the real logger's four packets last, and the tests check the
    # recording, not the scheduler.
    return write(os.path.join(folder, "scenario.json"),
                 json.dumps({"name": "test", "channelCount": channel_count, "fifoPackets": 4096,
                             "channels": channels}).encode())


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kvx-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def files(self):
        return sorted(os.listdir(self.dir))


class InfoTest(Folder):
    def test_json_of_hand_built_files(self):
        channels = [rf.channel_record(b"Akku", b"Akkumul\xe1tor \x8a", 0x00FF00, 1, 1, -1.25, 5.0)]
        channels += [rf.channel_record(b"CH%d" % (k + 1), visible=0, volts_per_div=0.2) for k in range(1, 8)]
        panels = [rf.obd_panel(0x0D, 0, b"Sebess\xe9g", b"J\xe1rm\xfb sebess\xe9g", 255.0, 0.0, b"km/h")]
        panels += [rf.obd_panel() for _ in range(7)]
        head = rf.header(2, channels, panels)
        answer_block = rf.block([6400] * rf.SAMPLES, [(0x0D, 60, 0, 0, 0), (0x0C, 1, 2, 0, 0)])
        plain_block = rf.block([6400] * rf.SAMPLES)
        cases = [
            # name, bytes, repeated block and its count, blocks, OBD answers
            ("header only", head, b"", 0, 0, 0),
            ("partial last block", head + answer_block * 3 + plain_block[:1000], b"", 0, 3, 6),
            ("20000 blocks", head + answer_block, plain_block, 19999, 20000, 2),
        ]
        for name, data, repeat, times, blocks, answers in cases:
            with self.subTest(name):
                path = write(self.path("f.VNdat"), data, repeat, times)
                # The header and the size alone; the answers only when asked for.
                self.assertNotIn("obd_answers", json.loads(run("info", path, "--json").stdout))
                result = run("info", path, "--json", "--count-answers")
                self.assertEqual(result.returncode, 0, result.stderr)
                info = json.loads(result.stdout)
                self.assertEqual(info["channel_count"], 2)
                self.assertEqual(info["block_count"], blocks)
                self.assertEqual(info["file_bytes"], len(data) + len(repeat) * times)
                self.assertEqual(info["duration_us"], blocks * 7168)
                self.assertEqual(info["sample_period_us"], 4)
                self.assertEqual(info["obd_answers"], answers)
                self.assertEqual(len(info["channels"]), 2)
                first = info["channels"][0]
                self.assertEqual(first, {"number": 1, "short_name": "Akku", "comment": "Akkumulátor Š",
                                         "colour": "#00ff00", "visible": True, "x10": True,
                                         "volts_per_div": 5.0, "offset_v": -1.25})
                self.assertFalse(info["channels"][1]["visible"])
                self.assertEqual(len(info["obd_panels"]), 8)
                panel = info["obd_panels"][0]
                self.assertEqual((panel["active"], panel["pid"], panel["short_name"], panel["description"],
                                  panel["unit"], panel["upper_end"]),
                                 (True, 13, "Sebesség", "Jármű sebesség", "km/h", 255.0))
                self.assertFalse(info["obd_panels"][1]["active"])
        self.assertEqual(run("info", self.path("f.VNdat")).returncode, 0)
        duration = json.loads(run("info", self.path("f.VNdat"), "--json").stdout)["duration"]
        self.assertEqual(duration, "00:02:23.360000")


def math_file(path, operation=2, zero_divisions=1.5):
    """Two channels, 1 in volts, 2 behind a 10 mV/A clamp, with a trailer whose math channel is P = CH1xCH2."""
    samples = [6400 + 80 * (i // 2 % 5) if i % 2 == 0 else 6400 + i // 2 % 7 - 3 for i in range(rf.SAMPLES)]
    probes = rf.probe() + rf.CLAMP_10MV_PER_A + rf.probe() * 6
    math_channel = rf.math_record(operation, 0, 1, b"P", colour=0x00FF8000, units_per_div=10.0,
                                 zero_divisions=zero_divisions)
    write(path, rf.header(2) + rf.block(samples) * 2 + rf.trailer([(3, probes), (7, math_channel)]))
    return samples


def power(samples, i):
    """CH1's volts times CH2's amperes at sample row i, as the program computes it."""
    return ((samples[2 * i] - 6400) * 0.00625) * ((samples[2 * i + 1] - 6400) * 0.00625 * 100.0 + 0.0)


class InfoMathTest(Folder):
    def test_the_math_channel_of_the_trailer_as_text_and_json(self):
        path = self.path("power.VNdat")
        math_file(path)
        result = run("info", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("\nMatematikai csatorna: P = CH1×CH2 [W], colour #0080ff, 10 W/div, zero line 1.5 div above the centre\n",
                      result.stdout)
        info = json.loads(run("info", path, "--json").stdout)
        self.assertEqual(info["metadata"]["math"],
                         {"enabled": True, "operation": "A×B", "sources": [1, 2], "name": "P", "unit": "W",
                          "colour": "#0080ff", "units_per_div": 10.0, "zero_divisions": 1.5})
        # The zero line below the centre, and on it.
        for divisions, said in [(-2.25, "zero line 2.25 div below the centre"), (0.0, "zero line on the centre")]:
            with self.subTest(divisions=divisions):
                math_file(path, zero_divisions=divisions)
                self.assertIn(", 10 W/div, %s\n" % said, run("info", path).stdout)
                metadata = json.loads(run("info", path, "--json").stdout)["metadata"]
                self.assertEqual(metadata["math"]["zero_divisions"], divisions)
        # One source for a magnitude; an operation of a later program leaves the math out, the rest stays.
        for operation, expected in [(5, ["|A|", [1], "|CH1|", "V"]), (9, None)]:
            with self.subTest(operation=operation):
                math_file(path, operation)
                metadata = json.loads(run("info", path, "--json").stdout)["metadata"]
                self.assertEqual(len(metadata["probes"]), 2)
                text = run("info", path).stdout
                if expected is None:
                    self.assertNotIn("math", metadata)
                    self.assertNotIn("Matematikai csatorna", text)
                    continue
                self.assertEqual([metadata["math"]["operation"], metadata["math"]["sources"]], expected[:2])
                self.assertIn("Matematikai csatorna: P = %s [%s]," % (expected[2], expected[3]), text)


class ExportTest(Folder):
    def test_math_column_from_the_trailer_unless_left_out(self):
        path = self.path("power.VNdat")
        samples = math_file(path)
        result = run("export", path, "--format", "csv", "-o", self.path("out.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("out.csv"), encoding="utf-8") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], ["time_s", "CH1", "CH2 [A]", "P [W]"])
        self.assertEqual(len(rows), 1 + 2 * 1792)
        for i in range(1792):
            self.assertEqual(float(rows[1 + i][3]), power(samples, i), rows[1 + i])

        result = run("export", path, "--format", "csv", "--no-math", "-o", self.path("plain.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("plain.csv"), encoding="utf-8") as f:
            self.assertEqual(next(csv.reader(f)), ["time_s", "CH1", "CH2 [A]"])

        result = run("export", path, "--format", "sr", "-o", self.path("out.sr"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with zipfile.ZipFile(self.path("out.sr")) as archive:
            self.assertIn("total analog=3\nanalog1=CH1\nanalog2=CH2 [A]\nanalog3=P [W]\n",
                          archive.read("metadata").decode())
            values = struct.unpack("<1792f", archive.read("analog-1-3-1")[:1792 * 4])
        for i in range(1792):
            self.assertEqual(values[i], struct.unpack("<f", struct.pack("<f", power(samples, i)))[0])

    def make_file(self):
        """Two channels; channel 1 counts in 6.25 mV steps, channel 2 is x10; OBD speed answers in blocks 1 and 3."""
        samples = [[0] * rf.SAMPLES for _ in range(4)]
        for b in range(4):
            for i in range(rf.SAMPLES // 2):
                samples[b][2 * i] = 6400 + (b * 1792 + i) % 500 - 250
                samples[b][2 * i + 1] = rf.stored(12.5 if i % 2 else -3.0, x10=True)
        panels = [rf.obd_panel(0x0D, 0, b"Speed")] + [rf.obd_panel() for _ in range(7)]
        data = rf.header(2, panels=panels)
        for b in range(4):
            data += rf.block(samples[b], [(0x0D, 40 + b, 0, 0, 0)] if b in (1, 3) else [])
        return write(self.path("in.VNdat"), data), samples

    def test_csv_rows_values_and_obd_columns(self):
        path, samples = self.make_file()
        result = run("export", path, "--format", "csv", "-o", self.path("out.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("out.csv")) as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], ["time_s", "CH1", "CH2", "Speed"])
        self.assertEqual(len(rows), 1 + 4 * 1792)
        for b, i in [(0, 0), (0, 1), (1, 0), (2, 1791), (3, 5)]:
            row = rows[1 + b * 1792 + i]
            self.assertEqual(row[0], "%.6f" % ((b * 7168 + i * 4) / 1e6))
            self.assertAlmostEqual(float(row[1]), rf.volts(samples[b][2 * i]), places=9)
            self.assertAlmostEqual(float(row[2]), 12.5 if i % 2 else -3.0, places=9)
            self.assertEqual(row[3], {0: "", 1: "41", 2: "41", 3: "43"}[b])
        self.assertEqual(self.files(), ["in.VNdat", "out.csv"])

    def test_excel_csv_reads_as_numbers_in_a_hungarian_spreadsheet(self):
        # Speed (whole km/h), throttle (a tenth of a percent) and the MAF (hundredths)
        # answer in block 1; the name with an accent shows the byte order mark's point.
        samples = [[6400 + 160] * rf.SAMPLES for _ in range(2)]
        panels = [rf.obd_panel(0x0D, 0, b"Sebess\xe9g"), rf.obd_panel(0x11, 0, b"Fojt\xf3sz."),
                  rf.obd_panel(0x10, 0, b"MAF")] + [rf.obd_panel() for _ in range(5)]
        data = rf.header(2, panels=panels)
        data += rf.block(samples[0])
        data += rf.block(samples[1], [(0x0D, 42, 0, 0, 0), (0x11, 36, 0, 0, 0), (0x10, 0x01, 0x2C, 0, 0)])
        path = write(self.path("in.VNdat"), data)
        result = run("export", path, "--format", "csv", "--excel", "-o", self.path("excel.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("excel.csv"), "rb") as f:
            raw = f.read()
        self.assertTrue(raw.startswith(b"\xef\xbb\xbftime_s;CH1;CH2;Sebess\xc3\xa9g;Fojt\xc3\xb3sz.;MAF\r\n"), raw[:60])
        lines = raw[3:].decode("utf-8").split("\r\n")
        self.assertEqual(lines[-1], "")  # every line ends in CR LF, the last one too
        self.assertNotIn("\n", "".join(lines))
        rows = [line.split(";") for line in lines[1:-1]]
        self.assertEqual(len(rows), 2 * 1792)
        self.assertEqual(rows[0], ["0,000000", "1,00000", "1,00000", "", "", ""])
        self.assertEqual(rows[1792 + 3], ["0,007180", "1,00000", "1,00000", "42", "14,1", "3,00"])
        # Read as a spreadsheet in a Hungarian locale would: every cell a number.
        for row in rows[1792:]:
            for cell in row:
                float(cell.replace(",", "."))

    def test_excel_is_refused_for_a_sigrok_session(self):
        path, _ = self.make_file()
        result = run("export", path, "--format", "sr", "--excel", "-o", self.path("out.sr"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("--excel", result.stderr)
        self.assertEqual(self.files(), ["in.VNdat"])

    def test_obd_columns_of_a_late_span_hold_the_latest_answers_before_it(self):
        # Speed answered in blocks 70 and 100 (twice there: the later slot counts),
        # rpm only in block 0, more than two chunks of 64 blocks before the span.
        panels = [rf.obd_panel(0x0D, 0, b"Speed"), rf.obd_panel(0x0C, 0, b"Rpm")] + [rf.obd_panel() for _ in range(6)]
        answers = {0: [(0x0C, 0x1A, 0xF8, 0, 0)], 70: [(0x0D, 20, 0, 0, 0)],
                   100: [(0x0D, 30, 0, 0, 0), (0x0D, 31, 0, 0, 0)], 145: [(0x0D, 50, 0, 0, 0)]}
        data = rf.header(2, panels=panels)
        for b in range(150):
            data += rf.block([6400] * rf.SAMPLES, answers.get(b, []))
        path = write(self.path("late.VNdat"), data)
        cases = [
            # first block of the span, its first row's OBD columns, a later block with an answer, its columns
            (140, ["31", "1726"], 145, ["50", "1726"]),
            (0, ["", "1726"], 70, ["20", "1726"]),
        ]
        for start, first, later_block, later in cases:
            with self.subTest(start=start):
                result = run("export", path, "--format", "csv", "-o", self.path("late.csv"),
                             "--from", "%.6f" % (start * 7168 / 1e6))
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(self.path("late.csv")) as f:
                    rows = list(csv.reader(f))
                self.assertEqual(rows[0], ["time_s", "CH1", "CH2", "Speed", "Rpm"])
                self.assertEqual(rows[1][3:], first)
                # The answers inside the span take over from their blocks on.
                self.assertEqual(rows[1 + (later_block - start) * 1792][3:], later)

    def test_time_range_and_channel_choice(self):
        path, samples = self.make_file()
        cases = [
            # from, to, channels, first time, rows
            ("0.007168", "0.014336", "2", 0.007168, 1792),
            ("0.01", "0.0101", "2,1", 0.01, 25),
            ("0.028", None, "1", 0.028, (28672 - 28000) // 4),
        ]
        for start, end, channels, first, count in cases:
            with self.subTest(start=start, end=end):
                args = ["export", path, "--format", "csv", "-o", self.path("r.csv"), "--from", start, "--channels", channels]
                if end:
                    args += ["--to", end]
                result = run(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(self.path("r.csv")) as f:
                    rows = list(csv.reader(f))
                self.assertEqual(rows[0][:len(channels.split(",")) + 1],
                                 ["time_s"] + ["CH" + c for c in channels.split(",")])
                self.assertEqual(len(rows) - 1, count)
                self.assertAlmostEqual(float(rows[1][0]), first, places=6)

    def test_range_edges_off_the_sample_grid_and_obd_answers_before_the_range(self):
        """Samples lie every 4 us; answers in blocks 1 and 3 (block 1 starts at 7168 us, block 2 at 14336 us)."""
        path, samples = self.make_file()
        cases = [
            # from, to, sample instants exported (us), OBD column
            ("0.0100041", "0.0100081", [10008], "41"),           # both ends just past a sample
            ("0.0100039", "0.0100079", [10004], "41"),           # both ends just before one
            ("0.010004", "0.010012", [10004, 10008], "41"),      # on the grid: from kept, to left out
            ("0.0143339", "0.0143361", [14336], "41"),           # over a block edge
            ("0.0200001", "0.020009", [20004, 20008], "41"),     # inside block 2, which holds no answer
            ("0.0036", "0.0036041", [3600, 3604], ""),           # before the first answer
            ("0.0286679", None, [28668], "43"),                  # the file's last sample
        ]
        for start, end, times, obd in cases:
            with self.subTest(start=start, end=end):
                args = ["export", path, "--format", "csv", "-o", self.path("r.csv"), "--from", start]
                if end:
                    args += ["--to", end]
                result = run(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(self.path("r.csv")) as f:
                    rows = list(csv.reader(f))[1:]
                self.assertEqual([row[0] for row in rows], ["%.6f" % (t / 1e6) for t in times])
                self.assertEqual([row[3] for row in rows], [obd] * len(times))

    def test_sigrok_session_layout(self):
        path, samples = self.make_file()
        result = run("export", path, "--format", "sr", "-o", self.path("out.sr"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with zipfile.ZipFile(self.path("out.sr")) as archive:
            self.assertEqual(archive.read("version"), b"2")
            metadata = archive.read("metadata").decode()
            self.assertIn("samplerate=250000 Hz", metadata)
            self.assertIn("total analog=2\nanalog1=CH1\nanalog2=CH2\n", metadata)
            # The samples are deflated (at the fast level).
            for entry in archive.infolist():
                if entry.filename.startswith("analog-"):
                    self.assertEqual(entry.compress_type, zipfile.ZIP_DEFLATED, entry.filename)
            values = archive.read("analog-1-1-1")
            self.assertEqual(len(values), 4 * 4 * 1792)
            import struct
            first = struct.unpack_from("<3f", values, 0)
            for k in range(3):
                self.assertAlmostEqual(first[k], rf.volts(samples[0][2 * k]), places=5)


def record(folder, *extra, timeout=60):
    return run("record", os.path.join(folder, "rec.VNdat"), *extra, timeout=timeout)


class RecordTest(Folder):
    def test_dc_and_sine_export_within_one_converter_step(self):
        # Channel 1 at 0.2 V/div (6.25 mV steps), channel 2 at 2 V/div (62.5 mV steps).
        scene = scenario(self.dir, [
            {"voltsPerDivision": 0.2, "signal": {"waveform": "dc", "offset": 1.0}},
            {"voltsPerDivision": 2, "signal": {"waveform": "sine", "amplitude": 5.0, "frequency": 50.0}},
        ])
        result = record(self.dir, "--seconds", "1.5", "--channels", "2", "--simulate=" + scene)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("packets lost 0", result.stderr.strip().splitlines()[-1])
        self.assertEqual(run("export", self.path("rec.VNdat"), "--format", "csv", "-o", self.path("rec.csv")).returncode, 0)
        with open(self.path("rec.csv")) as f:
            rows = list(csv.reader(f))[1:]
        self.assertGreater(len(rows), 150000)
        for row in rows:
            t = float(row[0])
            self.assertLessEqual(abs(float(row[1]) - 1.0), 0.00625, row)
            expected = 5.0 * math.sin(2 * math.pi * 50.0 * (t + 2e-6))  # channel 2 is sampled 2 µs after channel 1
            self.assertLessEqual(abs(float(row[2]) - expected), 0.0625, row)

        # The same values through the sigrok tools (one chunk per channel keeps them readable).
        out = self.path("rec.sr")
        result = run("export", self.path("rec.VNdat"), "--format", "sr", "-o", out, "--to", "0.5")
        self.assertEqual(result.returncode, 0, result.stderr)
        shown = subprocess.run(["sigrok-cli", "-i", out, "--show"], capture_output=True, text=True, timeout=60)
        self.assertIn("Analog sample count: 125000", shown.stdout)
        self.assertIn("- CH1: analog", shown.stdout)
        # Exact values from its CSV output (which mixes in "CH1: 0.50 V DC" lines).
        values = subprocess.run(["sigrok-cli", "-i", out, "-O", "csv"], capture_output=True, text=True, timeout=120)
        self.assertEqual(values.returncode, 0, values.stderr)
        read_back = [line.split(",") for line in values.stdout.splitlines()
                     if line and not line.startswith(";") and "V DC" not in line]
        self.assertEqual(len(read_back), 125000)
        for i, (dc, sine) in enumerate(read_back):
            self.assertLessEqual(abs(float(dc) - float(rows[i][1])), 1e-6, i)
            self.assertLessEqual(abs(float(sine) - float(rows[i][2])), 1e-6, i)
        # The same through its analog output (two decimals). sigrok-cli 0.7.2 ends
        # that output with a GLib assertion and exit code 1 also for the session
        # files it writes itself, so only that is allowed besides success.
        values = subprocess.run(["sigrok-cli", "-i", out, "-O", "analog"], capture_output=True, text=True, timeout=120)
        if values.returncode != 0:
            self.assertEqual(values.stderr.strip(), "g_atomic_ref_count_dec: assertion 'old_value > 0' failed")
        lines = {"CH1": [], "CH2": []}
        for line in values.stdout.splitlines():
            name, _, rest = line.partition(": ")
            if name in lines:
                lines[name].append(float(rest.split()[0]) * (1e-3 if " mV" in rest else 1.0))
        self.assertEqual(len(lines["CH1"]), 125000)
        self.assertEqual(len(lines["CH2"]), 125000)
        for i, (dc, sine) in enumerate(zip(lines["CH1"], lines["CH2"])):
            self.assertLessEqual(abs(dc - float(rows[i][1])), 0.0051, i)
            self.assertLessEqual(abs(sine - float(rows[i][2])), 0.0051, i)

    def test_sequence_scenario_keeps_every_block_in_order(self):
        scene = scenario(self.dir, [{"voltsPerDivision": 0.2, "signal": {"waveform": "sequence"}}] * 8)
        result = record(self.dir, "--seconds", "2", "--simulate=" + scene)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("packets lost 0", result.stderr.strip().splitlines()[-1])
        count, blocks = rf.read_recording(self.path("rec.VNdat"))
        self.assertEqual(count, 8)
        self.assertGreater(len(blocks), 250)
        expected = [0] * 8
        for b, samples in enumerate(blocks):
            for k, value in enumerate(samples):
                ch = k % 8
                self.assertEqual(value - 6144, expected[ch], (b, k))
                expected[ch] = (expected[ch] + 1) % 509

    def test_ctrl_c_leaves_a_valid_file(self):
        out = self.path("rec.VNdat")
        process = subprocess.Popen([CLI, "record", out, "--simulate"], stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 30
        while (not os.path.exists(out) or os.path.getsize(out) < 1612 + 50 * 7240) and time.monotonic() < deadline:
            time.sleep(0.02)
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, err)
        size = os.path.getsize(out)
        info = json.loads(run("info", out, "--json").stdout)
        self.assertGreaterEqual(info["block_count"], 50)
        self.assertIn("blocks written %d" % info["block_count"], err.strip().splitlines()[-1])
        # After the whole blocks, the trailer: shorter than a block, read back.
        trailer = size - 1612 - info["block_count"] * 7240
        self.assertGreater(trailer, 0)
        self.assertLess(trailer, 7240)
        metadata = info["metadata"]
        self.assertRegex(metadata["started"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
        self.assertEqual(metadata["program_version"], "1.2.2.19")
        self.assertEqual([p["probe"] for p in metadata["probes"]], ["Nincs"] * 8)

    def test_full_disk_ends_with_a_valid_file(self):
        mount = self.path("small")
        os.mkdir(mount)
        command = 'mount -t tmpfs -o size=1m tmpfs "$0" && "$1" record "$0/rec.VNdat" --simulate; echo "rc=$?"; ' \
                  'stat -c %s "$0/rec.VNdat"; "$1" info "$0/rec.VNdat" --json; umount "$0"'
        prefix = [] if os.geteuid() == 0 else ["unshare", "-rm"]
        try:
            result = subprocess.run(prefix + ["sh", "-c", command, mount, CLI], capture_output=True, text=True,
                                    timeout=60)
        except FileNotFoundError:
            self.skipTest("no unshare")
        if "rc=" not in result.stdout:
            self.skipTest("cannot mount a small tmpfs here: " + result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "rc=1", result.stderr)
        self.assertIn("the disk is full", result.stderr)
        size = int(lines[1])
        self.assertGreater(size, 1612)
        info = json.loads("\n".join(lines[2:]))
        self.assertEqual(info["block_count"], (size - 1612) // 7240)
        self.assertIn("blocks written %d" % info["block_count"], result.stderr)
        # Every whole block is kept; the trailer follows them when it found room, and is never left in part.
        if (size - 1612) % 7240 != 0:
            self.assertIn("started", info["metadata"])
        self.assertNotIn("metadata_damaged", info)


class BadInputTest(Folder):
    def test_each_bad_input_gives_one_line_and_code_2(self):
        good = write(self.path("good.VNdat"), rf.header(2) + rf.block([6400] * rf.SAMPLES) * 2)
        text = write(self.path("notes.VNdat"), b"hello, this is not a recording\n" * 100)
        three = write(self.path("three.VNdat"), rf.header(3) + rf.block([6400] * rf.SAMPLES))
        bad_scene = write(self.path("bad.json"), b'{"channels": [{"signal": {"waveform": "sinus"}}]}')
        out = self.path("out.csv")
        cases = [
            (["info", self.path("missing.VNdat")], "cannot open"),
            (["info", text, "--json"], "not a recording"),
            (["info", three], "channel count"),
            (["export", text, "--format", "csv", "-o", out], "not a recording"),
            (["export", good, "--format", "csv", "-o", out, "--from", "0.01", "--to", "0.005"], "reversed"),
            (["export", good, "--format", "csv", "-o", out, "--from", "0.01", "--to", "0.01"], "empty"),
            (["export", good, "--format", "sr", "-o", out, "--from", "5"], "after the end"),
            (["export", good, "--format", "csv", "-o", out, "--channels", "3"], "not in the recording"),
            (["export", good, "--format", "csv", "-o", out, "--channels", "1,x"], "not a channel number"),
            (["export", good, "--format", "xls", "-o", out], "format"),
            (["export", good, "--format", "csv", "-o", self.path("no/such/folder/out.csv")], "cannot create"),
            (["info", good, "--verbose"], "verbose"),
            (["record", self.path("r.VNdat"), "--channels", "3", "--simulate"], "1, 2, 4 or 8"),
            (["record", self.path("r.VNdat"), "--seconds", "0", "--simulate"], "--seconds"),
            (["record", self.path("r.VNdat"), "--simulate=" + bad_scene], "sinus"),
            (["record", self.path("r.VNdat"), "--simulate=" + self.path("none.json")], "none.json"),
            (["frobnicate"], "subcommand"),
            (["info"], "FILE"),
        ]
        before = self.files()
        for args, words in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(words, lines[0])
                self.assertEqual(self.files(), before)

    def test_a_recording_another_program_holds_is_named_so(self):
        # The window opens a recording it shows without sharing (an exclusive
        # lock); the tool must say that, not the lock's bare error text.
        held = self.path("held.VNdat")
        with open(held, "wb") as f:
            f.write(rf.header(1) + rf.block([256] * 3584))
        holder = open(held, "rb")
        self.addCleanup(holder.close)
        fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
        for args in (["info", held], ["measure", held], ["export", held, "--format", "csv", "-o", self.path("o.csv")]):
            with self.subTest(command=args[0]):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.strip(),
                                 "kvx4100-cli: cannot open '%s': another program has it open" % held)

    def test_anything_but_a_regular_file_is_refused_at_once(self):
        fifo = self.path("pipe.VNdat")
        os.mkfifo(fifo)
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(sock.close)
        sock.bind(self.path("socket.VNdat"))
        folder = self.path("folder.VNdat")
        os.mkdir(folder)
        out = self.path("out.csv")
        for kind, path in [("FIFO", fifo), ("device", "/dev/zero"), ("socket", self.path("socket.VNdat")),
                           ("directory", folder)]:
            for args in (["info", path], ["export", path, "--format", "csv", "-o", out]):
                with self.subTest(kind=kind, command=args[0]):
                    try:
                        # A FIFO without a writer held the open until one came: a time limit, not a hang.
                        result = run(*args, timeout=10)
                    except subprocess.TimeoutExpired:
                        self.fail("%s waited on the %s" % (args[0], kind))
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stderr.strip(), "kvx4100-cli: cannot open '%s': not a regular file" % path)
                    self.assertFalse(os.path.exists(out))

    def test_program_refuses_a_bad_scenario_before_any_window(self):
        if not PROGRAM:
            self.skipTest("built without the window program")
        bad = write(self.path("bad.json"), b'{"channelCount": 3}')
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run([PROGRAM, "--simulate=" + bad], capture_output=True, text=True, timeout=30, env=env)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("bad.json", result.stderr)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)


class ExportMemoryTest(Folder):
    def peak_kib(self, blocks):
        path = write(self.path("m.VNdat"), rf.header(8), rf.block([6400 + (k % 700) for k in range(rf.SAMPLES)]), blocks)
        # posix_spawn starts the tool without a copy of this process's pages, so
        # the child's peak resident size is the tool's own.
        pid = os.posix_spawn(CLI, [CLI, "export", path, "--format", "csv", "--channels", "1", "-o", self.path("m.csv")],
                             os.environ)
        _, status, usage = os.wait4(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        return usage.ru_maxrss

    def test_peak_memory_does_not_grow_with_the_file(self):
        small = self.peak_kib(2000)
        large = self.peak_kib(20000)
        print("export peak memory: %d KiB (2000 blocks), %d KiB (20000 blocks)" % (small, large), file=sys.stderr)
        self.assertLess(abs(large - small), 10 * 1024)


class MeasureTest(Folder):
    KEYS = ["channel", "name", "unit", "min", "max", "peakToPeak", "mean", "rms", "acRms", "frequency", "period",
            "dutyPositive", "dutyNegative", "widthPositive", "widthNegative", "riseTime", "fallTime", "edges"]

    def test_hand_built_square_and_level_as_json_and_text(self):
        # Two channels (4 us a sample): channel 1 a square of 100 samples a period
        # (2.5 kHz), high for 30 of them, 0 V / 5 V; channel 2, x10, a level of
        # 12.5 V. 40 blocks (0.28672 s, 71680 samples a channel).
        channels = [rf.channel_record(b"Jel"), rf.channel_record(b"Akku", x10=1)]
        channels += [rf.channel_record(b"CH%d" % (k + 1)) for k in range(2, 8)]
        square = lambda i: rf.stored(5.0) if i % 100 < 30 else rf.stored(0.0)  # noqa: E731
        blocks = []
        for b in range(40):
            samples = []
            for i in range(rf.SAMPLES // 2):
                samples += [square(b * (rf.SAMPLES // 2) + i), rf.stored(12.5, x10=True)]
            blocks.append(rf.block(samples))
        path = write(self.path("m.VNdat"), rf.header(2, channels) + b"".join(blocks))
        values = [rf.volts(square(i)) for i in range(40 * rf.SAMPLES // 2)]

        def plain(first, end):
            # Mean, RMS and the edges of a sharp square: level changes between neighbours.
            part = values[first:end]
            edges = sum(1 for a, b in zip(part, part[1:]) if a != b)
            mean = sum(part) / len(part)
            return mean, math.sqrt(sum(v * v for v in part) / len(part)), edges

        result = run("measure", path, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        measured = json.loads(result.stdout)
        self.assertEqual(list(measured), ["channels"])
        first, second = measured["channels"]
        self.assertEqual(list(first), self.KEYS)
        self.assertEqual((first["channel"], first["name"], first["unit"]), (1, "Jel", "V"))
        self.assertEqual((first["min"], first["max"], first["peakToPeak"]), (0.0, 5.0, 5.0))
        mean, rms, edges = plain(0, len(values))
        self.assertAlmostEqual(first["mean"], mean, places=9)
        self.assertAlmostEqual(first["rms"], rms, places=9)
        self.assertAlmostEqual(first["acRms"], math.sqrt(rms ** 2 - mean ** 2), places=9)
        self.assertAlmostEqual(first["frequency"], 2500.0, delta=2500.0 * 5e-4)
        self.assertAlmostEqual(first["period"], 400e-6, delta=4e-6)
        self.assertAlmostEqual(first["dutyPositive"], 30.0, delta=0.1)
        self.assertAlmostEqual(first["dutyNegative"], 70.0, delta=0.1)
        self.assertAlmostEqual(first["widthPositive"], 120e-6, delta=4e-6)
        self.assertAlmostEqual(first["widthNegative"], 280e-6, delta=4e-6)
        self.assertLessEqual(first["riseTime"], 4e-6)
        self.assertLessEqual(first["fallTime"], 4e-6)
        self.assertEqual(first["edges"], edges)
        self.assertEqual((second["channel"], second["name"]), (2, "Akku"))
        self.assertEqual((second["min"], second["max"], second["mean"], second["edges"]), (12.5, 12.5, 12.5, 0))
        for key in self.KEYS[9:17]:
            self.assertIsNone(second[key], key)

        # The text form: one line a quantity, the reason where there is no value.
        text = run("measure", path, "--channels", "2").stdout
        self.assertIn("Channel 2 'Akku'\n", text)
        self.assertIn("  mean           12.50 V\n", text)
        self.assertIn("  frequency      - (no edge)\n", text)

        # A span: the samples at 0.1 s <= t < 0.2 s, channel 1 alone.
        result = run("measure", path, "--channels", "1", "--from", "0.1", "--to", "0.2", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        span = json.loads(result.stdout)["channels"]
        self.assertEqual(len(span), 1)
        mean, rms, edges = plain(25000, 50000)
        self.assertEqual(span[0]["edges"], edges)
        self.assertAlmostEqual(span[0]["mean"], mean, places=9)
        self.assertAlmostEqual(span[0]["rms"], rms, places=9)

        for bad in (["--channels", "3"], ["--from", "5"]):
            with self.subTest(bad):
                refused = run("measure", path, *bad)
                self.assertEqual(refused.returncode, 2)
                self.assertEqual(len(refused.stderr.strip().splitlines()), 1, refused.stderr)

    def test_recorded_square_and_sine(self):
        # Recorded from the simulated logger: 100 Hz at 25 % duty, 50 Hz sine.
        scene = scenario(self.dir, [
            {"voltsPerDivision": 2, "signal": {"waveform": "square", "amplitude": 2.5, "frequency": 100.0,
                                               "duty": 0.25}},
            {"voltsPerDivision": 2, "signal": {"waveform": "sine", "amplitude": 3.0, "frequency": 50.0}},
        ], channel_count=2)
        result = record(self.dir, "--seconds", "1.2", "--channels", "2", "--simulate=" + scene)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run("measure", self.path("rec.VNdat"), "--to", "1", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        square, sine = json.loads(result.stdout)["channels"]
        self.assertAlmostEqual(square["frequency"], 100.0, delta=0.05)
        self.assertAlmostEqual(square["dutyPositive"], 25.0, delta=0.1)
        self.assertAlmostEqual(square["min"], -2.5, delta=0.0625)
        self.assertAlmostEqual(square["max"], 2.5, delta=0.0625)
        self.assertAlmostEqual(square["mean"], -1.25, delta=0.01)
        self.assertIn(square["edges"], (199, 200))
        self.assertAlmostEqual(sine["frequency"], 50.0, delta=0.025)
        self.assertAlmostEqual(sine["rms"], 3.0 / math.sqrt(2), delta=3e-3)
        self.assertAlmostEqual(sine["dutyPositive"], 50.0, delta=0.1)
        # 10-90 % of a sine: 2 asin(0.8) / (2 pi f); its 62.5 mV steps allow a little more than a sample.
        self.assertAlmostEqual(sine["riseTime"], 2 * math.asin(0.8) / (2 * math.pi * 50.0), delta=5e-5)

    def test_the_math_channel_of_the_trailer_in_its_unit(self):
        # P = CH1 x CH2 (volts times a clamp's amperes) from every sample row, in watts.
        path = self.path("power.VNdat")
        samples = math_file(path)
        rows = [power(samples, i) for i in range(rf.SAMPLES // 2)]  # both blocks alike
        result = run("measure", path, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        measured = json.loads(result.stdout)
        self.assertEqual(list(measured), ["channels", "math"])
        p = measured["math"]
        self.assertEqual(list(p), ["name", "unit"] + self.KEYS[3:])
        self.assertEqual((p["name"], p["unit"]), ("P", "W"))
        self.assertAlmostEqual(p["min"], min(rows), places=12)
        self.assertAlmostEqual(p["max"], max(rows), places=12)
        self.assertAlmostEqual(p["mean"], sum(rows) / len(rows), places=12)
        self.assertAlmostEqual(p["rms"], math.sqrt(sum(v * v for v in rows) / len(rows)), places=12)
        self.assertIn("\nMath 'P' [W]\n  min            %.3f W\n" % min(rows), run("measure", path).stdout)
        plain = json.loads(run("measure", path, "--json", "--no-math").stdout)
        self.assertEqual(list(plain), ["channels"])
        self.assertEqual(plain["channels"], measured["channels"])

        # -CH1 of a 2.5 kHz square (30 % high): its timing, turned round.
        rows_per_block = rf.SAMPLES // 2

        def square(b):
            return rf.block([(rf.stored(5.0) if (b * rows_per_block + i // 2) % 100 < 30 else rf.stored(0.0))
                             if i % 2 == 0 else rf.stored(1.0) for i in range(rf.SAMPLES)])
        negate = rf.math_record(4, 0, 1, b"-U")
        write(path, rf.header(2) + b"".join(square(b) for b in range(20)) + rf.trailer([(7, negate)]))
        neg = json.loads(run("measure", path, "--json").stdout)["math"]
        self.assertEqual((neg["name"], neg["unit"], neg["min"], neg["max"]), ("-U", "V", -5.0, 0.0))
        self.assertAlmostEqual(neg["frequency"], 2500.0, delta=0.5)
        self.assertAlmostEqual(neg["dutyPositive"], 70.0, delta=0.2)


if __name__ == "__main__":
    if not CLI:
        sys.exit("KVX_CLI is not set")
    unittest.main()
