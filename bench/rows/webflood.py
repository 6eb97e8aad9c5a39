"""web-flood: countup from -100000000 on the page for ten seconds: the tab's JavaScript
heap while the lines pour in and after, how fast they are drawn, and how long Ctrl-C
takes to stop them (figures, no target).
"""

from rows import web

ORDER = 96


def measure(bench):
    flood = ("web-flood", "countup from -100000000 on the page, 10 s, then Ctrl-C",
             "none (figures)")
    page = web.page_or_skip(bench, [flood])
    if page is None:
        return None
    bench.say("web-flood: 10 s of countup on the page ...")
    f = web.figures(bench, page, "--figures", "flood", "--flood-seconds", "10")["flood"]
    bench.row(*flood[:2], f"JS heap {f['heap_largest_mb']:.0f} MB at most, "
              f"{f['heap_after_mb']:.1f} MB after",
              f"{f['lines_per_second']:,} lines/s drawn; stopped {f['stop_ms']} ms after Ctrl-C",
              flood[2], "figures")
    return None
