#!/usr/bin/env python3
"""Turns tradeloom-bench's JSON output into the one table scripts/bench prints:
every figure, what it is compared with, its target and whether it is met.
Times are wall-clock, the best of the repetitions (each the mean of its
iterations); start-up is the fastest of its runs."""

import json
import re
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    times, counters, errors = {}, {}, []
    for b in data["benchmarks"]:
        base = re.split(r"/(?:min_time|iterations|repeats|real_time)", b["run_name"])[0]
        if b.get("error_occurred"):
            errors.append(f"{base}: {b.get('error_message', 'error')}")
            continue
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "min":
                times[base] = b["real_time"] * UNIT_NS[b["time_unit"]]
        else:
            times.setdefault(base, b["real_time"] * UNIT_NS[b["time_unit"]])
            counters.setdefault(base, b)
    return times, counters, errors


def fmt_time(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.3g} ms" if ns < 1e8 else f"{ns / 1e6:.0f} ms"
    return f"{ns / 1e3:.3g} µs"


def fmt_mb(n):
    return f"{n / 1e6:.1f} MB"


def fresh_process_rows(counters, rows, missing):
    """The catalog as the user pays it, in fresh processes (median of 15 runs
    each, the kinds taking turns): its extra cost against `wc -l` reading the
    file, the peak memory, and the splash's time to the editor."""
    check = counters.get("fresh/check")
    for enc, label in (("cp1251", "Windows-1251"), ("utf8", "UTF-8")):
        figure = (f"Catalog in a fresh process, 1,000,000 items, {label}: "
                  f"(--check with it - with 3 items) / wc -l of the file")
        if check is None:
            rows.append((figure, "—", "—", "—", "<= 2x", "not measured"))
            continue
        extra = check[f"check_{enc}_ms"] - check["check_small_ms"]
        wc = check[f"wc_{enc}_ms"]
        r = extra / wc
        rows.append((figure, f"{check[f'check_{enc}_ms']:.1f} - {check['check_small_ms']:.1f} = {extra:.1f} ms",
                     f"wc -l {wc:.1f} ms", f"{r:.2f}x", "<= 2x", "yes" if r <= 2.0 else "NO"))
        peak, small = check[f"check_{enc}_peak"], check["check_small_peak"]
        rows.append((f"Catalog in a fresh process, 1,000,000 items, {label}: peak memory "
                     f"(with it - with 3 items) / file, for information",
                     f"{fmt_mb(peak)} - {fmt_mb(small)} = {fmt_mb(peak - small)}",
                     f"file {fmt_mb(check[f'file_{enc}'])}", f"{(peak - small) / check[f'file_{enc}']:.2f}",
                     "—", "—"))
    if check is None:
        missing.append("fresh/check")
    splash = counters.get("fresh/splash")
    figure = "Splash to editor, fresh process, median of 15: 1,000,000 vs 10 items (Windows-1251)"
    if splash is None:
        missing.append("fresh/splash")
        rows.append((figure, "—", "—", "—", "<= 1.05x", "not measured"))
    else:
        r = splash["large_ms"] / splash["small_ms"]
        rows.append((figure, f"1,000,000 items {splash['large_ms']:.0f} ms", f"10 items {splash['small_ms']:.0f} ms",
                     f"{r:.2f}x", "<= 1.05x", "yes" if r <= 1.05 else "NO"))


def main():
    times, counters, errors = load(sys.argv[1])
    rows = []  # figure, measured, against, ratio, target, met
    missing = []

    def t(name):
        if name not in times:
            missing.append(name)
            return None
        return times[name]

    def ratio_row(figure, ours_label, ours, ref_label, ref, limit, strict=False, target=None):
        if ours is None or ref is None:
            rows.append((figure, "—", "—", "—", target or "—", "not measured"))
            return
        r = ours / ref
        if limit is None:
            met = "—"
        else:
            met = "yes" if (r < limit if strict else r <= limit) else "NO"
        rows.append((figure, f"{ours_label} {fmt_time(ours)}", f"{ref_label} {fmt_time(ref)}", f"{r:.2f}x",
                     target or "—", met))

    for enc, items in (("cp1251", 10_000), ("cp1251", 100_000), ("cp1251", 1_000_000), ("utf8", 1_000_000)):
        key = f"{enc}/{items}"
        label = f"Catalog load, {items:,} items, {'Windows-1251' if enc == 'cp1251' else 'UTF-8'}"
        ours = t(f"load/ours/{key}")
        limited = items >= 100_000
        # The large catalog is held to a closer limit: the read itself is most of it.
        limit = 1.5 if items >= 1_000_000 else 2.0
        paired = counters.get(f"load/paired/{key}")
        if paired is not None and "ratio" in paired:
            # Rounds of the limit and ours back to back: the median round.
            r = paired["ratio"]
            rows.append((f"{label}: ours / limit, median of {paired['iterations']} rounds back to back",
                         f"ours {paired['ours_ms']:.3g} ms", f"limit {paired['limit_ms']:.3g} ms", f"{r:.2f}x",
                         f"<= {limit:g}x", "yes" if r <= limit else "NO"))
        else:
            ratio_row(f"{label}: ours / limit", "ours", ours, "limit", t(f"load/limit/{key}"),
                      limit if limited else None, target=f"<= {limit:g}x" if limited else "—")
        ratio_row(f"{label}: ours / peer (libinih)", "ours", ours, "peer", t(f"load/peer/{key}"),
                  1.0, strict=True, target="< 1x")
        mem = counters.get(f"memory/{key}")
        if mem is not None and "held_bytes" not in mem:
            mem = None
        if mem is None:
            missing.append(f"memory/{key}")
            rows.append((f"{label}: memory held", "—", "—", "—", "<= 1.00", "not measured"))
        else:
            budget = mem["file_bytes"] + 16 * mem["rows"]
            r = mem["held_bytes"] / budget
            rows.append((f"{label}: memory held / (file + 16 B per row)", fmt_mb(mem["held_bytes"]),
                         f"{fmt_mb(mem['file_bytes'])} + {int(mem['rows']):,} x 16 B = {fmt_mb(budget)}",
                         f"{r:.2f}", "<= 1.00", "yes" if r <= 1.0 else "NO"))

    fresh_process_rows(counters, rows, missing)

    ratio_row("Picker: open, search a row; 1,000,000 vs 100 rows", "1,000,000 rows", t("picker/1000000"),
              "100 rows", t("picker/100"), 2.0, target="<= 2x")
    ratio_row("Editor: add one entry; 10,000 vs 0 entries in the shop", "10,000", t("editor_add/10000"),
              "empty", t("editor_add/0"), 2.0, target="<= 2x")
    ratio_row("Final check of 10,000 entries: show, check, close; ours / a bare QPlainTextEdit showing the same text",
              "ours", t("final_check/ours/10000"), "bare", t("final_check/bare/10000"), 1.3, target="<= 1.3x")
    startup = counters.get("startup_process")
    if startup is None:
        missing.append("startup_process")

    def startup_ms(kind):
        return startup and startup[f"{kind}_ms"] * 1e6

    runs = startup and int(startup["iterations"])
    ratio_row(f"Start-up, fresh process, median of {runs}: ours (4 windows, LoadCatalog of 8,663 items, drafts) "
              "/ the same 4 windows from their layouts alone", "ours", startup_ms("four_windows"),
              "layouts", startup_ms("layouts_only"), 1.15, target="<= 1.15x")
    ratio_row(f"Start-up, fresh process, median of {runs}: one empty window vs the layouts alone, for information",
              "empty", startup_ms("empty_window"), "layouts", startup_ms("layouts_only"), None)
    ratio_row(f"Start-up, fresh process, median of {runs}: a window showing one line of text vs one empty window, "
              "for information", "text", startup_ms("text_window"), "empty", startup_ms("empty_window"), None)
    ratio_row("Start-up work again in a warm process (fonts, style, plugins already set up), for information",
              "ours", t("startup/four_windows"), "empty", t("startup/empty_window"), None)

    for enc, label in (("cp1251", "latin"), ("cp1251", "cyrillic"), ("utf8", "cyrillic")):
        key = f"{enc}/{label}"
        name = f"Find by name (no match), 1,000,000 items, {'Windows-1251' if enc == 'cp1251' else 'UTF-8'}, {label} text"
        ratio_row(f"{name}: ours / bare byte scan", "ours", t(f"name_search/ours/{key}"),
                  "memchr", t(f"name_search/limit/{key}"), 3.0, target="<= 3x")

    # An absolute budget: the live check after typing must stay unnoticed.
    check, budget = t("shop_check/10000"), 50e6
    if check is None:
        rows.append(("Check a shop of 10,000 entries", "—", "—", "—", "<= 50 ms", "not measured"))
    else:
        rows.append(("Check a shop of 10,000 entries", fmt_time(check), f"budget {fmt_time(budget)}",
                     f"{check / budget:.2f}x", "<= 50 ms", "yes" if check <= budget else "NO"))

    ratio_row("Draft of a 73 MB shop: the editor's thread handing it over / the JSON and write on the draft thread",
              "hand-over", t("draft_hand_over/330000"), "JSON + write", t("draft_json_and_write/330000"), 0.05,
              target="<= 0.05x")

    # A folder of 5,000 shops of 100 entries: the first scan (walk, read,
    # checks, index) against opening and reading the same files, the index's
    # memory against the files' size, and one where-used answer.
    scan = counters.get("shops/scan", {})
    workers = int(scan.get("threads", 0))
    ratio_row(f"Folder of 5,000 shops x 100 entries: first scan ({workers} workers, the window's) / bare read of the same bytes",
              "scan", t("shops/scan"), "read", t("shops/bare"), 2.0, target="<= 2x")
    ratio_row("Folder of 5,000 shops x 100 entries: first scan with one worker / bare read, for information", "scan", t("shops/scan_one_worker"), "read", t("shops/bare"), None)
    ratio_row("Folder of 5,000 shops: the walk alone (folders listed, no file read) / bare read, for information",
              "walk", t("shops/walk"), "read", t("shops/bare"), None)
    where = counters.get("fresh/where")
    figure = ("Folder of 5,000 shops in a fresh process: (--where ITEM over it - over one shop) / "
              "(bare read of it - of one shop)")
    if where is None:
        missing.append("fresh/where")
        rows.append((figure, "—", "—", "—", "<= 2x", "not measured"))
    else:
        ours = where["where_ms"] - where["where_small_ms"]
        bare = where["bare_ms"] - where["bare_small_ms"]
        r = ours / bare
        rows.append((figure, f"{where['where_ms']:.1f} - {where['where_small_ms']:.1f} = {ours:.1f} ms",
                     f"read {where['bare_ms']:.1f} - {where['bare_small_ms']:.1f} = {bare:.1f} ms", f"{r:.2f}x",
                     "<= 2x", "yes" if r <= 2.0 else "NO"))
    data = counters.get("fresh/item_data")
    figure = ("Item data of 100,000 items in 200 files as the catalog, fresh process: "
              "(--check with it - with 3 items) / wc -l of its files")
    if data is None:
        missing.append("fresh/item_data")
        rows.append((figure, "—", "—", "—", "<= 2x", "not measured"))
    else:
        ours = data["check_ms"] - data["check_small_ms"]
        r = ours / data["wc_ms"]
        rows.append((figure, f"{data['check_ms']:.1f} - {data['check_small_ms']:.1f} = {ours:.1f} ms",
                     f"wc -l {data['wc_ms']:.1f} ms ({fmt_mb(data['bytes'])})", f"{r:.2f}x", "<= 2x",
                     "yes" if r <= 2.0 else "NO"))
        gap = data.get("worst_gap_ms")
        if gap is not None:
            rows.append(("Item data of 100,000 items in 200 files read behind the splash: longest event-loop stall "
                         "(of 5 starts)", f"{gap:.0f} ms", "budget 50 ms", f"{gap / 50:.2f}x", "<= 50 ms",
                         "yes" if gap <= 50 else "NO"))
        rows.append(("Item data of 100,000 items in 200 files, fresh process: peak memory (with it - with 3 items), "
                     "for information", f"{fmt_mb(data['check_peak'] - data['check_small_peak'])}",
                     f"files {fmt_mb(data['bytes'])}", f"{(data['check_peak'] - data['check_small_peak']) / data['bytes']:.2f}",
                     "—", "—"))
    bounds = counters.get("fresh/bounds")
    where_figure = "16 shops of 60 MB, --where in a fresh process: peak memory (the readers' one budget)"
    check_figure = "60 MB of \"<a>\" unclosed, --check in a fresh process: peak memory / file (depth bound)"
    if bounds is None:
        missing.append("fresh/bounds")
        rows.append((where_figure, "—", "—", "—", "<= 2.2 GB", "not measured"))
        rows.append((check_figure, "—", "—", "—", "<= 10x", "not measured"))
    else:
        peak = bounds["where_peak"]
        rows.append((where_figure, f"{fmt_mb(peak)}, {bounds['where_ms']:.0f} ms",
                     f"files {fmt_mb(16 * bounds['shop_bytes'])}", f"{peak / 2.2e9:.2f}x", "<= 2.2 GB",
                     "yes" if peak <= 2.2e9 else "NO"))
        r = bounds["check_peak"] / bounds["deep_bytes"]
        rows.append((check_figure, f"{fmt_mb(bounds['check_peak'])}, {bounds['check_ms']:.0f} ms",
                     f"file {fmt_mb(bounds['deep_bytes'])}", f"{r:.2f}x", "<= 10x", "yes" if r <= 10 else "NO"))
    mem = counters.get("shops/memory")
    if mem is None or "held_bytes" not in mem:
        missing.append("shops/memory")
        rows.append(("Folder of 5,000 shops: memory held / files' size", "—", "—", "—", "<= 1.00", "not measured"))
    else:
        r = mem["held_bytes"] / mem["file_bytes"]
        rows.append(("Folder of 5,000 shops: memory held / files' size", fmt_mb(mem["held_bytes"]),
                     f"files {fmt_mb(mem['file_bytes'])}", f"{r:.2f}", "<= 1.00", "yes" if r <= 1.0 else "NO"))
    where = t("shops/where")
    if where is None:
        rows.append(("Where an item is used, after the scan of 5,000 shops", "—", "—", "—", "<= 20 ms", "not measured"))
    else:
        rows.append(("Where an item is used, after the scan of 5,000 shops", fmt_time(where), "budget 20 ms",
                     f"{where / 20e6:.2f}x", "<= 20 ms", "yes" if where <= 20e6 else "NO"))

    stall = counters.get("shops/stall")
    if stall is None or "worst_gap_ms" not in stall:
        missing.append("shops/stall")
        rows.append(("Shops window reading 5,000 shops: longest event-loop stall", "—", "—", "—", "<= 50 ms",
                     "not measured"))
    else:
        gap = stall["worst_gap_ms"]
        rows.append(("Shops window reading 5,000 shops: longest event-loop stall", f"{gap:.0f} ms", "budget 50 ms",
                     f"{gap / 50:.2f}x", "<= 50 ms", "yes" if gap <= 50 else "NO"))

    # The shops window filled with 100,000 small shops, against `--where`
    # over the same folder in a fresh process, and its longest stall.
    window = counters.get("shops/window_100000")
    many = counters.get("fresh/where_100000")
    figure = "Shops window filled with 100,000 small shops / --where ITEM over them in a fresh process"
    if window is None or many is None or "fill_ms" not in window:
        missing.append("shops/window_100000 or fresh/where_100000")
        rows.append((figure, "—", "—", "—", "<= 3x", "not measured"))
        rows.append(("Shops window reading 100,000 shops: longest event-loop stall", "—", "—", "—", "<= 50 ms",
                     "not measured"))
    else:
        r = window["fill_ms"] / many["where_ms"]
        rows.append((figure, f"window {window['fill_ms']:.0f} ms ({int(window['folders_watched']):,} folders watched)",
                     f"--where {many['where_ms']:.0f} ms", f"{r:.2f}x", "<= 3x", "yes" if r <= 3.0 else "NO"))
        gap = window["worst_gap_ms"]
        rows.append(("Shops window reading 100,000 shops: longest event-loop stall", f"{gap:.0f} ms", "budget 50 ms",
                     f"{gap / 50:.2f}x", "<= 50 ms", "yes" if gap <= 50 else "NO"))

    # The answers the tests check, timed against the bounds the tests once
    # held: for each group the slowest of its figures.
    prompt = [
        ("Catalog with itemscount 2,000,000,000 and 10 keys: load", ["huge_count"], 1500e6),
        ("Catalog of 100,000 and 400,000 items, LF, CR, CR LF, with a UTF-8 mark: slowest load",
         ["line_ends/LF/100000", "line_ends/CR/100000", "line_ends/CRLF/100000", "line_ends/CRLF/400000",
          "line_ends/CRLF_mark/400000"], 3000e6),
        ("Hostile catalogs (garbage, NULs, 50 MB lines, 100,000 sections, mixed encodings, UTF-16): slowest load",
         [f"hostile/{n}" for n in ("garbage_4MB", "garbage_then_catalog", "nul_1MB", "line_50MB_name",
                                   "line_50MB_cyrillic_utf8", "line_50MB_no_equals", "sections_100000_before",
                                   "item_sections_100000", "system_sections_100000", "utf8_1MB_then_cp1251",
                                   "utf16le_50000_cr", "line_ends_10000", "crs_1MB")], 10_000e6),
        ("No catalog at its place (a FIFO, links to /dev/zero and /dev/urandom, 4 GiB sparse, past the bound): "
         "slowest answer", [f"not_a_catalog/{n}" for n in ("fifo", "link_to_zero", "link_to_urandom", "sparse_4GiB",
                                                          "just_too_large")], 2000e6),
        ("Bounded read of a FIFO or a link to /dev/zero: slowest answer",
         ["bounded_read/fifo", "bounded_read/link_to_zero"], 5000e6),
        ("Splash closed during the read of a 512 MiB catalog: the close, its reader stopped", ["splash_close"],
         3000e6),
    ]
    for figure, names, budget in prompt:
        measured = [(t(f"promptness/{n}"), n) for n in names]
        target = f"<= {fmt_time(budget)}"
        if any(m is None for m, _ in measured):
            rows.append((figure, "—", "—", "—", target, "not measured"))
            continue
        worst, which = max(measured)
        label = f"{fmt_time(worst)}" + (f" ({which})" if len(names) > 1 else "")
        rows.append((figure, label, f"budget {fmt_time(budget)}", f"{worst / budget:.2f}x", target,
                     "yes" if worst <= budget else "NO"))

    header = ("Figure", "Measured", "Against", "Ratio", "Target", "Met")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"

    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    for e in errors:
        print(f"error: {e}", file=sys.stderr)
    for m in missing:
        print(f"missing: {m}", file=sys.stderr)
    failed = [r for r in rows if r[5] in ("NO", "not measured")]
    return 1 if errors or failed else 0


if __name__ == "__main__":
    sys.exit(main())
