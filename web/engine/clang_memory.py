"""The page's clang with a compile's memory limit: a copy of its core module whose memory
maximum is the memory a checked run may have (learners.ejecucion.limites.MEMORIA, as
natively), so that a compile that needs more fails within it («LLVM ERROR: out of
memory», which the compiler's worker tells as the limit it met) instead of growing to
the browser's 4 GiB. The maximum is rewritten in place, in as many bytes as it had.

    PYTHONPATH=SOURCE python3 web/engine/clang_memory.py FROM TO
"""

import sys

from learners.ejecucion import limites

PAGE = 65536
MEMORY_SECTION = 5


def leb(data: bytes, at: int) -> tuple[int, int]:
    """An unsigned LEB128 at `at`: its value and the offset after it."""
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def padded(value: int, width: int) -> bytes:
    """`value` as an unsigned LEB128 of exactly `width` bytes (padded, as WebAssembly allows)."""
    if value >> (7 * width):
        raise ValueError(f"{value} does not fit in {width} LEB128 bytes")
    return bytes(((value >> (7 * k)) & 0x7F) | (0x80 if k < width - 1 else 0) for k in range(width))


def capped(module: bytes, maximum: int) -> bytes:
    """The module with its one memory's maximum set to `maximum` bytes."""
    data = bytearray(module)
    at = 8
    while at < len(data):
        section = data[at]
        size, at = leb(data, at + 1)
        end = at + size
        if section == MEMORY_SECTION:
            count, at = leb(data, at)
            flags, at = leb(data, at)
            if count != 1 or not flags & 1:
                raise ValueError("clang's module has no single memory with a maximum")
            minimum, at = leb(data, at)
            start = at
            old, at = leb(data, at)
            pages = maximum // PAGE
            if pages < minimum or pages > old:
                raise ValueError(f"a maximum of {pages} pages is outside {minimum}..{old}")
            data[start:at] = padded(pages, at - start)
            return bytes(data)
        at = end
    raise ValueError("clang's module has no memory section")


def main() -> int:
    source, target = sys.argv[1:3]
    with open(source, "rb") as f:
        module = f.read()
    with open(target, "wb") as f:
        f.write(capped(module, limites.MEMORIA))
    return 0


if __name__ == "__main__":
    sys.exit(main())
