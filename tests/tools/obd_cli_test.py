"""Runs `kvx4100-cli obd scan / clear / live` as a process against the simulated logger's interpreter.

The tool's path comes in KVX_CLI. Each scenario's vehicle is what the interpreter stand-in answers for.
"""
import csv
import io
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

CLI = os.environ.get("KVX_CLI", "")
PTY_ADAPTER = os.environ.get("KVX_PTY_ADAPTER", "")

P0133 = "Lambdaszonda: lassú válasz (1. hengersor, 1. szonda)"
P0171 = "Keverék túl szegény (1. hengersor)"
SCAN_FIELDS = ["vin", "calibrationIds", "ecuName", "mil", "readiness", "storedCodes", "pendingCodes",
               "permanentCodes", "freezeFrame"]


def run(*args, answer=None, timeout=60):
    return subprocess.run([CLI, "obd", *args], input=answer, capture_output=True, text=True, timeout=timeout)


class Scenarios(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kvx-obd-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def scenario(self, vehicle):
        path = os.path.join(self.dir, "scenario-%d.json" % len(os.listdir(self.dir)))
        with open(path, "w") as f:
            json.dump({"name": "obd", "vehicle": vehicle}, f)
        return "--simulate=" + path

    def scan_json(self, *args):
        result = run("scan", "--json", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(list(report), SCAN_FIELDS)
        return report


class ObdScanTest(Scenarios):
    def test_bench_car_as_text_and_as_json(self):
        result = run("scan", "--simulate")
        self.assertEqual(result.returncode, 0, result.stderr)
        for line in ("VIN:             WKX4100BNC1234567", "Calibration IDs: KVXSIM-ECM-0133",
                     "ECU name:        ECM-EngineControl", "MIL:             on", "  Katalizátor: nem kész",
                     "  Égéskimaradás: kész", "  Szekunder levegő: nem támogatott",
                     "Freeze frame:    P0133", "  0C Fordsz.: 2150 1/min", "  05 Tvíz: 88 °C"):
            self.assertIn(line + "\n", result.stdout)
        self.assertIn("Tárolt hibakódok száma: 1\n  P0133  " + P0133 + "\n", result.stdout)
        self.assertIn("Függő hibakódok száma: 1\n  P0171  " + P0171 + "\n", result.stdout)
        self.assertIn("Végleges hibakódok száma: 1\n  P0133  " + P0133 + "\n", result.stdout)

        report = self.scan_json("--simulate")
        self.assertEqual(report["vin"], "WKX4100BNC1234567")
        self.assertEqual(report["calibrationIds"], ["KVXSIM-ECM-0133"])
        self.assertEqual(report["ecuName"], "ECM-EngineControl")
        self.assertIs(report["mil"], True)
        self.assertEqual(report["storedCodes"], [{"code": "P0133", "description": P0133, "ecu": None}])
        self.assertEqual(report["pendingCodes"], [{"code": "P0171", "description": P0171, "ecu": None}])
        self.assertEqual(report["permanentCodes"], [{"code": "P0133", "description": P0133, "ecu": None}])
        readiness = {m["monitor"]: m["status"] for m in report["readiness"]}
        self.assertEqual([list(m) for m in report["readiness"]], [["monitor", "status"]] * len(readiness))
        self.assertEqual(readiness, {
            "misfire": "complete", "fuelSystem": "complete", "components": "complete",
            "catalyst": "incomplete", "heatedCatalyst": "unsupported", "evaporativeSystem": "incomplete",
            "secondaryAir": "unsupported", "acRefrigerant": "unsupported", "oxygenSensor": "complete",
            "oxygenSensorHeater": "complete", "egrVvt": "unsupported"})
        frame = report["freezeFrame"]
        self.assertEqual(list(frame), ["code", "values"])
        self.assertEqual(frame["code"], "P0133")
        self.assertEqual([list(v) for v in frame["values"]], [["pid", "name", "value", "unit"]] * 5)
        values = {v["pid"]: (v["name"], v["value"], v["unit"]) for v in frame["values"]}
        self.assertEqual(values["0C"], ("Fordsz.", 2150, "1/min"))
        self.assertEqual(values["05"], ("Tvíz", 88, "°C"))
        self.assertEqual(values["0D"], ("Sebesség", 62, "km/h"))
        # Percentages come back within one step of the answer byte (100/255 %).
        self.assertAlmostEqual(values["04"][1], 35.3, delta=100 / 255)
        self.assertAlmostEqual(values["11"][1], 18.0, delta=100 / 255)

    def test_identity_readiness_frame_and_permanent_codes_on_can_and_on_iso_9141(self):
        vehicle = {"vin": "1D4GP24R45B123456", "calibrationIds": ["CAL-A-0001", "CAL-B-0002"],
                   "ecuName": "ECM-Motorvezerlo", "storedCodes": ["P0300"], "permanentCodes": ["P0300", "P0420"],
                   "freezeFrame": {"code": "P0300", "values": {"0C": 3000, "0D": 88}},
                   "readiness": {"incomplete": ["misfire", "oxygenSensor"], "unsupported": ["egrVvt"]}}
        cases = [
            ("CAN 11-bit", {"protocol": 6}),
            ("CAN 11-bit with headers", {"protocol": 6, "format": {"headers": True}}),
            ("ISO 9141-2", {"protocol": 3}),
            ("ISO 9141-2 with headers", {"protocol": 3, "format": {"headers": True}}),
        ]
        for name, bus in cases:
            with self.subTest(name):
                report = self.scan_json(self.scenario({**vehicle, **bus}), "--timeout", "5")
                self.assertEqual(report["vin"], "1D4GP24R45B123456")
                self.assertEqual(report["calibrationIds"], ["CAL-A-0001", "CAL-B-0002"])
                self.assertEqual(report["ecuName"], "ECM-Motorvezerlo")
                self.assertEqual([c["code"] for c in report["storedCodes"]], ["P0300"])
                self.assertEqual([c["code"] for c in report["permanentCodes"]], ["P0300", "P0420"])
                readiness = {m["monitor"]: m["status"] for m in report["readiness"]}
                self.assertEqual((readiness["misfire"], readiness["oxygenSensor"], readiness["egrVvt"],
                                  readiness["catalyst"]), ("incomplete", "incomplete", "unsupported", "complete"))
                self.assertEqual(report["freezeFrame"]["code"], "P0300")
                self.assertEqual({v["pid"]: v["value"] for v in report["freezeFrame"]["values"]},
                                 {"0C": 3000, "0D": 88})

    def test_null_and_empty_where_the_vehicle_gives_nothing(self):
        report = self.scan_json(self.scenario({"mil": False}))
        self.assertEqual((report["vin"], report["calibrationIds"], report["ecuName"], report["freezeFrame"]),
                         (None, [], None, None))
        self.assertEqual((report["storedCodes"], report["pendingCodes"], report["permanentCodes"]), ([], [], []))
        self.assertIs(report["mil"], False)

    def test_json_is_utf8_with_the_descriptions_accents(self):
        result = subprocess.run([CLI, "obd", "scan", "--json", "--simulate"], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        # CP1250 inside the program, UTF-8 on the way out: "ú" is C3 BA, never the CP1250 byte FA.
        self.assertIn("lassú".encode("utf-8"), result.stdout)
        self.assertNotIn(b"\xfa", result.stdout)
        json.loads(result.stdout.decode("utf-8"))

    def test_codes_and_mil_whatever_the_bus_and_the_interpreters_habits(self):
        many = ["P0133", "P0244", "C0135", "B1000", "U0100"]
        cases = [
            # name, vehicle, stored, pending, MIL
            ("no codes, MIL off", {"mil": False}, [], [], False),
            ("five codes: a multi-frame answer on CAN", {"storedCodes": many}, many, [], True),
            ("ISO 9141-2, lines of three codes", {"protocol": 3, "storedCodes": many, "pendingCodes": ["P0171"]},
             many, ["P0171"], True),
            ("CAN 29-bit with headers", {"protocol": 7, "storedCodes": ["P0300"], "format": {"headers": True}},
             ["P0300"], [], True),
            ("a second unit with its own code",
             {"storedCodes": ["P0133"], "ecus": [{"storedCodes": ["P0700"], "pids": ["01"]}]},
             ["P0133", "P0700"], [], True),
            ("double prompts", {"storedCodes": ["P0133"], "quirks": {"doublePrompt": True}}, ["P0133"], [], True),
            ("echo off, lower case", {"pendingCodes": ["P0420"], "quirks": {"echoOff": True, "lowerCaseHex": True}},
             [], ["P0420"], False),
        ]
        for name, vehicle, stored, pending, mil in cases:
            with self.subTest(name):
                report = self.scan_json(self.scenario(vehicle), "--timeout", "5")
                self.assertEqual([c["code"] for c in report["storedCodes"]], stored)
                self.assertEqual([c["code"] for c in report["pendingCodes"]], pending)
                self.assertIs(report["mil"], mil)
                # Every code of the built-in table's P0100-P0790 comes with its description.
                for code in report["storedCodes"] + report["pendingCodes"]:
                    if "P0100" <= code["code"] <= "P0790":
                        self.assertTrue(code["description"], code)

    def test_each_code_names_its_unit_when_the_answers_carry_headers(self):
        cases = [
            # name, vehicle, (code, ecu) of the stored codes
            ("headers off", {"storedCodes": ["P0133"], "ecus": [{"storedCodes": ["P0700"]}]},
             [("P0133", None), ("P0700", None)]),
            ("CAN 11-bit", {"storedCodes": ["P0133"], "ecus": [{"storedCodes": ["P0700"]}], "format": {"headers": True}},
             [("P0133", "7E8"), ("P0700", "7E9")]),
            ("CAN 29-bit", {"protocol": 7, "storedCodes": ["P0300"], "format": {"headers": True}},
             [("P0300", "18DAF110")]),
        ]
        for name, vehicle, codes in cases:
            with self.subTest(name):
                report = self.scan_json(self.scenario(vehicle), "--timeout", "5")
                self.assertEqual([(c["code"], c["ecu"]) for c in report["storedCodes"]], codes)

    def test_no_code_is_said_in_the_lists_words(self):
        result = run("scan", self.scenario({"mil": False}))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("VIN:             -\n", result.stdout)
        self.assertIn("Freeze frame:    -\n", result.stdout)
        self.assertIn("MIL:             off\n", result.stdout)
        self.assertIn("Tárolt hibakódok száma: 0\n  Nincs hibakód\n", result.stdout)
        self.assertIn("Függő hibakódok száma: 0\n  Nincs hibakód\n", result.stdout)
        self.assertIn("Végleges hibakódok száma: 0\n  Nincs hibakód\n", result.stdout)


class ObdClearTest(Scenarios):
    def test_yes_clears_and_reads_the_stored_codes_afresh(self):
        result = run("clear", "--yes", self.scenario({"storedCodes": ["P0133", "P0300"]}))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "A hibakódok törölve.\nTárolt hibakódok száma: 0\n")
        self.assertNotIn("Biztos", result.stderr)

    def test_the_console_answer_decides(self):
        cases = [
            # typed answer, exit code, cleared
            ("n\n", 1, False),
            ("\n", 1, False),
            ("", 1, False),
            ("i\n", 0, True),
            ("IGEN\n", 0, True),
            ("yes\n", 0, True),
        ]
        for answer, code, cleared in cases:
            with self.subTest(answer=answer):
                result = run("clear", "--simulate", answer=answer)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn("Biztos törli a hibakódokat? [i/N]", result.stderr)
                self.assertEqual("A hibakódok törölve." in result.stdout, cleared)
                if not cleared:
                    self.assertEqual(result.stdout, "")
                    self.assertIn("nothing was cleared", result.stderr)


class ObdLiveTest(Scenarios):
    def test_two_pids_for_two_seconds(self):
        scene = self.scenario({"idleRpm": 1200, "topSpeed": 0})
        result = run("live", "0C", "0D", "--seconds", "2", "--interval", "500", scene)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout)))
        self.assertEqual(rows[0], ["time_s", "0C Fordsz. (1/min)", "0D Sebesség (km/h)"])
        times = [float(row[0]) for row in rows[1:]]
        # One round every 500 ms from 0 on while less than 2 s have passed: a round
        # late on a loaded machine is followed by the next at once, never skipped.
        self.assertEqual(len(times), 4, result.stdout)
        self.assertEqual(times[0], 0.0)
        for k, t in enumerate(times):
            self.assertGreaterEqual(t, 0.5 * k - 0.002)
            self.assertLess(t, 2.0)
        for row in rows[1:]:
            self.assertEqual(len(row), 3)
            # Idle with the 18 rpm wander, in the answer's quarter steps; standing still.
            self.assertTrue(1182 <= float(row[1]) <= 1218, row)
            self.assertEqual(float(row[1]) * 4, int(float(row[1]) * 4))
            self.assertEqual(row[2], "0")

    def test_ctrl_c_ends_it_after_whole_rows(self):
        process = subprocess.Popen([CLI, "obd", "live", "0C", "--interval", "100", "--simulate"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(process.kill)
        header = process.stdout.readline()
        first = process.stdout.readline()  # a row has come: the rounds run
        process.send_signal(signal.SIGINT)
        rest, errors = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, errors)
        self.assertEqual(header, "time_s,0C Fordsz. (1/min)\n")
        for row in [first] + rest.splitlines(keepends=True):
            self.assertRegex(row, r"^\d+\.\d{3},\d+(\.\d+)?\n$")

    def test_a_pids_second_value_and_a_pid_the_vehicle_lacks(self):
        result = run("live", "14.1", "0A", "--seconds", "0.3", "--simulate")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout)))
        self.assertEqual(rows[0], ["time_s", "14.1 Üa.korr.B1S1 (%)", "0A Üa.nyomás (kPa)"])
        self.assertIn("does not report PID 0A", result.stderr)
        self.assertGreaterEqual(len(rows), 2)
        for row in rows[1:]:
            self.assertTrue(-100 <= float(row[1]) <= 100, row)
            self.assertEqual(row[2], "")


class ObdFailureTest(Scenarios):
    def test_a_silent_interpreter_ends_each_command_with_its_time_out(self):
        silent = self.scenario({"quirks": {"noAnswer": True}})
        for args in (["scan", "--json"], ["clear", "--yes"], ["live", "0C", "--seconds", "5"]):
            with self.subTest(args=args):
                started = time.monotonic()
                result = run(*args, silent, "--timeout", "1")
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.strip().splitlines(),
                                 ['kvx4100-cli: connecting to the vehicle: the interpreter did not answer "0100"'
                                  ' within 1 s'])

    def test_no_vehicle_and_no_logger(self):
        cases = [
            (["scan", self.scenario({"ignition": "off"})], "no vehicle answered: Hiba: Nem lehet csatlakozni."),
            (["scan"], "no KVX-4100 logger is attached"),
            (["clear", "--yes"], "no KVX-4100 logger is attached"),
            (["live", "0C"], "no KVX-4100 logger is attached"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.strip().splitlines(), ["kvx4100-cli: " + message])

    def test_bad_input_gives_one_line_and_code_2(self):
        bad = os.path.join(self.dir, "bad.json")
        with open(bad, "w") as f:
            f.write('{"vehicle": {"ignition": "sleeping"}}')
        cases = [
            (["scan", "--simulate", "--timeout", "0"], "--timeout"),
            (["scan", "--simulate", "--timeout", "16"], "at most 15 s"),
            (["scan", "--simulate=" + bad], "ignition"),
            (["live", "--simulate", "XY"], "'XY' is not a PID"),
            (["live", "--simulate", "0C.7"], "'0C.7' is not a PID"),
            (["live", "--simulate", "99"], "PID 99 is not in the catalogue"),
            (["live", "--simulate", "0C", "--seconds", "0"], "--seconds"),
            (["live", "--simulate", "0C", "--interval", "-1"], "--interval"),
            (["live", "--simulate"], "PID"),
            (["erase"], "subcommand"),
            ([], "subcommand"),
        ]
        for args, words in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(words, lines[0])


class PtyAdapter:
    """The stand-in adapter on a pseudo-terminal, as a process: its port while the block runs."""

    def __init__(self, *args):
        self.args = args

    def __enter__(self):
        self.process = subprocess.Popen([PTY_ADAPTER, *self.args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        self.port = self.process.stdout.readline().strip()
        if not self.port.startswith("/dev/"):
            raise RuntimeError("no adapter port: %r" % self.port)
        return self.port

    def __exit__(self, *exc):
        self.process.stdin.close()  # the adapter's signal to go
        self.process.wait(timeout=30)
        self.process.stdout.close()


class ObdSerialTest(Scenarios):
    def scenario_file(self, vehicle):
        return self.scenario(vehicle)[len("--simulate="):]

    def test_scan_through_an_adapter_gives_what_the_logger_gives(self):
        # The program sets the adapter's headers on (ATH1), so the logger's
        # interpreter is compared with its headers on as well: the codes' units then agree.
        cases = [
            ("CAN 11/500", {"protocol": 6, "storedCodes": ["P0133", "P0244"], "pendingCodes": ["P0171"]}),
            ("ISO 9141-2", {"protocol": 3, "storedCodes": ["P0133"], "pendingCodes": ["P0171", "P0420"]}),
        ]
        for name, vehicle in cases:
            with self.subTest(name):
                through_logger = self.scan_json(self.scenario(dict(vehicle, format={"headers": True})))
                with PtyAdapter("--baud", "115200", "--scenario", self.scenario_file(vehicle)) as port:
                    through_adapter = self.scan_json("--obd-port=" + port)
                self.assertEqual(through_adapter, through_logger)
                self.assertEqual([c["code"] for c in through_adapter["storedCodes"]], vehicle["storedCodes"])

    def test_rate_searched_or_given(self):
        with PtyAdapter("--baud", "9600") as port:
            for option in (port, port + ",9600"):
                with self.subTest(option):
                    result = run("scan", "--obd-port=" + option)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn("P0133", result.stdout)
            result = run("scan", "--obd-port=" + port + ",38400")
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("Nem található ELM327 adapter a(z) %s porton." % port, result.stderr)

    def test_a_silent_port_and_a_missing_one_end_with_their_message(self):
        with PtyAdapter("--silent") as port:
            started = time.monotonic()
            result = run("scan", "--obd-port=" + port)
            self.assertLess(time.monotonic() - started, 20)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("Nem található ELM327 adapter a(z) %s porton." % port, result.stderr)
        result = run("scan", "--obd-port=/dev/ttyUSB-kvx-missing")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("/dev/ttyUSB-kvx-missing", result.stderr)
        result = run("scan", "--obd-port=/dev/ttyUSB0,12345")
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("12345", result.stderr)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"), "needs root to run the tool as another user")
    def test_a_port_not_permitted_names_the_port_and_the_dialout_fix(self):
        # The pseudo-terminal is root's alone (mode 600): a user without
        # rights meets it as a serial port of the dialout group it is not in.
        with PtyAdapter() as port:
            result = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", CLI, "obd", "scan",
                                     "--obd-port=" + port], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("Nincs jogosultsága a(z) %s port megnyitásához." % port, result.stderr)
        self.assertIn("usermod -aG dialout", result.stderr)

    def test_live_values_through_an_adapter(self):
        with PtyAdapter("--scenario", self.scenario_file({"idleRpm": 1200, "topSpeed": 0})) as port:
            result = run("live", "0C", "0D", "--seconds", "1", "--interval", "500", "--obd-port=" + port)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout)))
        self.assertEqual(rows[0], ["time_s", "0C Fordsz. (1/min)", "0D Sebesség (km/h)"])
        self.assertEqual(len(rows), 3, result.stdout)
        for row in rows[1:]:
            self.assertTrue(1182 <= float(row[1]) <= 1218, row)
            self.assertEqual(row[2], "0")


if __name__ == "__main__":
    unittest.main()
