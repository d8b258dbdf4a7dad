#!/usr/bin/python3
"""Times the store's heavy operations on data sets it builds itself, as whole processes of
motorina-cli (and of the app's self-test), each beside the process-start yardstick (`db status` on
the same data). Medians of several runs; the peak memory of `costs list --json` from the kernel's
accounting. Prints the query plans of the commands' statements and each target with its verdict;
exits non-zero only when a command fails (timings on a shared machine are noisy, so a missed
target is reported, not failed).

    tools/bench_store.py --cli build/src/cli/motorina-cli --app build/src/app/motorina \
        [--vehicles 1,50,800] [--fleet-costs 50x10000] [--costs 1000,10000,100000] [--runs 5]
"""

import argparse
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

BOLLO = "Scadenza bollo per il veicolo targato "


def run_measured(cmd, env=None):
    """Runs one process and returns (seconds, peak resident KiB, processor seconds)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read()
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.stderr.write(err.decode(errors="replace"))
        raise SystemExit("failed (%d): %s" % (code, " ".join(cmd)))
    return elapsed, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


class Timing:
    """Medians of the wall-clock and the processor time of several runs, in ms; peak KiB."""

    def __init__(self, walls, cpus, peak):
        self.wall = statistics.median(walls)
        self.cpu = statistics.median(cpus)
        self.peak = peak


def median_ms(cmd, runs, env=None):
    walls, cpus = [], []
    peak = 0
    for _ in range(runs):
        elapsed, rss, cpu = run_measured(cmd, env)
        walls.append(elapsed * 1000.0)
        cpus.append(cpu * 1000.0)
        peak = max(peak, rss)
    return Timing(walls, cpus, peak)


class Bench:
    def __init__(self, args):
        self.args = args
        self.cli = os.path.abspath(args.cli)
        self.app = os.path.abspath(args.app) if args.app else None
        self.root = tempfile.mkdtemp(prefix="motorina-bench-")
        self.env = dict(os.environ)
        self.env["TZ"] = self.env.get("TZ", "Europe/Rome")
        self.env.setdefault("QT_QPA_PLATFORM", "offscreen")
        self.env.setdefault("QT_QUICK_BACKEND", "software")
        self.env["MOTORINA_ASSUME_CONNECTED"] = "1"
        self.env["MOTORINA_CREDENTIAL_STORE"] = "none"
        self.verdicts = []
        self.plans = {}

    def cli_cmd(self, folder, *args):
        return [self.cli, "--data-dir", folder] + list(args)

    def new_folder(self, name):
        folder = os.path.join(self.root, name)
        os.makedirs(folder)
        run_measured(self.cli_cmd(folder, "db", "status"), self.env)  # creates the database
        return folder

    @staticmethod
    def database(folder):
        return sqlite3.connect(os.path.join(folder, "Guidabook.sqlite3"))

    # --- Data sets ---

    def tax_set(self, vehicles):
        folder = self.new_folder("tax-%d" % vehicles)
        rng = random.Random(vehicles)
        db = self.database(folder)
        with db:
            for i in range(vehicles):
                plate = "AB%03dCD" % i if vehicles <= 1000 else "A%06d" % i
                day, month = rng.randint(1, 28), rng.randint(1, 12)
                expiry = "%02d/%02d/2025" % (day, month)
                db.execute(
                    "INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, Region, Expiration, ValidForMonths, "
                    "ToPay, Total, ScadenzaNext, LastUpdateDate) VALUES('01-autoveicolo', ?, 'Lazio', ?, '12', "
                    "'120,50', '120,50', 'ND', 1310000000)", (plate, expiry))
        db.close()
        # The deadlines as the tool makes them, then every tax deadline completed.
        run_measured(self.cli_cmd(folder, "deadlines", "rebuild"), self.env)
        db = self.database(folder)
        with db:
            db.execute("UPDATE Expirations SET IsFinished = 1 WHERE Description LIKE ?", ("%" + BOLLO + "%",))
        db.close()
        run_measured(self.cli_cmd(folder, "deadlines", "rebuild"), self.env)
        return folder

    def cost_set(self, vehicles, per_vehicle):
        folder = self.new_folder("costs-%dx%d" % (vehicles, per_vehicle))
        rng = random.Random(per_vehicle)
        db = self.database(folder)
        base = 1262340000  # 2010-01-01
        span = 10 * 365 * 86400
        with db:
            for v in range(vehicles):
                plate = "CC%03dDD" % v
                db.execute("INSERT INTO MaintenanceVehicles(Plate, Name, VehicleType) VALUES(?, ?, 0)", (plate, plate))
                rows = []
                km = 1000
                for _ in range(per_vehicle):
                    category = rng.choice((1, 1, 1, 2, 3, 4, 5, 6, 7))
                    km += rng.randint(0, 120)
                    when = base + rng.randrange(span // 86400) * 86400 + 11 * 3600
                    price = round(rng.uniform(1.5, 2.1), 3) if category == 1 else -1
                    rows.append((plate, category, km, float(when), round(rng.uniform(5, 90), 2),
                                 rng.choice(("", "self", "autostrada, A1")), price, rng.randint(0, 1)))
                db.executemany(
                    "INSERT INTO VehicleMaintenanceTasks(PlateNumber, MaintenanceTaskTypeId, Kms, Date, Cost, Notes, "
                    "CostPerUnit, IsFull) VALUES(?, ?, ?, ?, ?, ?, ?, ?)", rows)
        db.close()
        return folder

    # --- Measurements ---

    def yardstick(self, folder):
        return median_ms(self.cli_cmd(folder, "db", "status"), self.args.runs, self.env)

    def record(self, dataset, operation, t, base, note=""):
        print("%-16s %-24s wall %8.1f ms (cpu %7.1f)   db status wall %6.1f ms (cpu %5.1f)   x%.2f %s"
              % (dataset, operation, t.wall, t.cpu, base.wall, base.cpu, t.wall / base.wall, note), flush=True)

    def target(self, text, wall, cpu, limit):
        """A target on the wall-clock medians, and the same on processor time (what an idle machine gives)."""
        self.verdicts.append((text, wall, cpu, limit))

    def collect_plans(self, label, folder, *args):
        env = dict(self.env)
        env["QT_LOGGING_RULES"] = "motorina.store.plan.debug=true"
        proc = subprocess.run(self.cli_cmd(folder, *args), env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        # Each plan: the statement on one line, then its steps indented.
        plans = []
        for line in proc.stderr.decode(errors="replace").splitlines():
            line = line.replace("motorina.store.plan: ", "")
            if line.startswith(" ") and plans:
                plans[-1] += "\n" + line
            elif line.strip():
                plans.append(line)
        self.plans[label] = plans

    def tax(self, vehicles):
        folder = self.tax_set(vehicles)
        name = "%d vehicles" % vehicles
        base = self.yardstick(folder)
        rebuild = median_ms(self.cli_cmd(folder, "deadlines", "rebuild"), self.args.runs, self.env)
        own_wall, own_cpu = rebuild.wall - base.wall, rebuild.cpu - base.cpu
        self.record(name, "deadlines rebuild", rebuild, base, "(own work %.1f ms, cpu %.1f)" % (own_wall, own_cpu))
        if vehicles == max(self.args.vehicles):
            self.target("rebuild's own work with %d vehicles <= 40 ms" % vehicles, own_wall, own_cpu, 40)
            self.collect_plans("deadlines rebuild", folder, "deadlines", "rebuild")
        if self.app:
            start = median_ms([self.app, "--data-dir", folder, "--self-test"], self.args.app_runs, self.env)
            self.record(name, "app start (self-test)", start, base)
            return start
        return None

    def costs(self, vehicles, per_vehicle):
        folder = self.cost_set(vehicles, per_vehicle)
        name = "%dx%d costs" % (vehicles, per_vehicle)
        plate = "CC000DD"
        base = self.yardstick(folder)
        runs = self.args.runs
        export_path = os.path.join(self.root, "export.csv")
        ops = [
            ("costs add", ["costs", "add", plate, "--category", "1", "--km", "999999", "--date", "2024-05-01",
                           "--cost", "40"]),
            ("costs list", ["costs", "list", plate]),
            ("costs monthly", ["costs", "monthly", plate]),
            ("costs totals", ["costs", "totals", plate]),
            ("costs fuel", ["costs", "fuel", plate]),
            ("costs export", ["costs", "export", plate, export_path]),
            ("costs list --json", ["costs", "list", plate, "--json"]),
        ]
        results = {}
        for label, args in ops:
            t = median_ms(self.cli_cmd(folder, *args), runs, self.env)
            results[label] = t
            note = "(peak %.1f MB)" % (t.peak / 1024.0) if label == "costs list --json" else ""
            self.record(name, label, t, base, note)
        if [vehicles, per_vehicle] == self.args.fleet_costs:
            for label in ("costs add", "costs list", "costs monthly", "costs totals", "costs fuel"):
                t = results[label]
                self.target("%s with %dx%d costs within 2x of db status (ratio)" % (label, vehicles, per_vehicle),
                            t.wall / base.wall, t.cpu / max(base.cpu, 1e-3), 2)
            for label, args in ops:
                self.collect_plans(label, folder, *args)
        if vehicles == 1 and per_vehicle == 100000:
            t = results["costs export"]
            self.target("costs export of 100,000 rows <= 1000 ms", t.wall, t.cpu, 1000)
            peak = results["costs list --json"].peak / 1024.0
            self.target("costs list --json of 100,000 rows <= 100 MB peak", peak, peak, 100)
            # Import: the exported file into an empty data folder, a fresh one for each run.
            walls, cpus = [], []
            for i in range(max(1, min(runs, 3))):
                target = os.path.join(self.root, "import-%d" % i)
                os.makedirs(target)
                run_measured(self.cli_cmd(target, "db", "status"), self.env)
                elapsed, _, cpu = run_measured(self.cli_cmd(target, "costs", "import", "EE000EE", export_path),
                                               self.env)
                walls.append(elapsed * 1000.0)
                cpus.append(cpu * 1000.0)
                shutil.rmtree(target)
            t = Timing(walls, cpus, 0)
            self.record(name, "costs import", t, base)
            self.target("costs import of 100,000 rows <= 3000 ms", t.wall, t.cpu, 3000)

    def main(self):
        print("Load: %s" % open("/proc/loadavg").read().strip(), flush=True)
        try:
            starts = {}
            if self.app:
                empty = self.new_folder("empty")
                base = self.yardstick(empty)
                start = median_ms([self.app, "--data-dir", empty, "--self-test"], self.args.app_runs, self.env)
                self.record("empty", "app start (self-test)", start, base)
                starts[0] = start
            for vehicles in self.args.vehicles:
                starts[vehicles] = self.tax(vehicles)
            if self.app:
                biggest = max(self.args.vehicles)
                self.target("app start with %d vehicles within 1.2x of an empty database (ratio)" % biggest,
                            starts[biggest].wall / starts[0].wall, starts[biggest].cpu / starts[0].cpu, 1.2)
            for per_vehicle in self.args.costs:
                self.costs(1, per_vehicle)
            vehicles, per_vehicle = self.args.fleet_costs
            if vehicles != 1 or per_vehicle not in self.args.costs:
                self.costs(vehicles, per_vehicle)
        finally:
            shutil.rmtree(self.root, ignore_errors=True)
        print("\nQuery plans (EXPLAIN QUERY PLAN of each statement the commands prepare):")
        for command, plans in self.plans.items():
            print("  %s" % command)
            for plan in dict.fromkeys(plans):
                lines = plan.splitlines()
                print("    %s" % lines[0].strip())
                for line in lines[1:]:
                    print("      %s" % line.strip())
        print("\nTargets (wall-clock medians; processor time beside them):")
        for text, wall, cpu, limit in self.verdicts:
            print("  %-6s %-72s %9.2f   cpu %9.2f %s" % ("met" if wall <= limit else "MISSED", text, wall, cpu,
                                                          "met" if cpu <= limit else "MISSED"))
        print("Load at the end: %s" % open("/proc/loadavg").read().strip())


def sizes(text):
    return [int(x) for x in text.split(",") if x]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--app")
    parser.add_argument("--vehicles", type=sizes, default=[1, 50, 800])
    parser.add_argument("--costs", type=sizes, default=[1000, 10000, 100000], help="costs of one vehicle")
    parser.add_argument("--fleet-costs", type=lambda t: [int(x) for x in t.split("x")], default=[50, 10000],
                        help="VEHICLESxCOSTS")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--app-runs", type=int, default=5)
    Bench(parser.parse_args()).main()


if __name__ == "__main__":
    main()
