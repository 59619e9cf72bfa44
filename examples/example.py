#!/usr/bin/env python3
"""A small task scheduler, written to show the Python grammar at work.

It reads jobs, runs them concurrently and prints a report.
"""
from __future__ import annotations

import asyncio
import re
from dataclasses import dataclass, field
from typing import Any, Callable, Generic, Optional, TypeVar

T = TypeVar("T")
PATTERN = re.compile(r"^(?P<name>\w+)\s*=\s*(\d+)$")
HEADER = b"\x89PNG\r\n"
TEMPLATE = '''Report for %(name)s:
    {count} jobs, {failed!r} failed
'''


def retry(times: int = 3, *, delay: float = 0.5) -> Callable[[Callable[..., T]], Callable[..., T]]:
    """Runs the wrapped coroutine again when it raises."""
    def wrap(func):
        async def run(*args, **kwargs):
            for attempt in range(times):
                try:
                    return await func(*args, **kwargs)
                except (OSError, TimeoutError) as error:
                    print(f"attempt {attempt + 1}/{times} failed: {error!r}")
                    await asyncio.sleep(delay * 2 ** attempt)
            raise RuntimeError("gave up")
        return run
    return wrap


@dataclass(frozen=True, slots=True)
class Job(Generic[T]):
    name: str
    cost: int = 0
    tags: list[str] = field(default_factory=list)
    result: Optional[T] = None

    @property
    def label(self) -> str:
        return f"{self.name:<12} cost={self.cost:>{4}d} tags={', '.join(self.tags)!s}"

    def __lt__(self, other: Job[Any]) -> bool:
        return self.cost < other.cost


class Scheduler:
    limit: int = 4

    def __init__(self, jobs: dict[str, Job[int]] | None = None) -> None:
        self.jobs = jobs or {}
        self._done: set[str] = set()

    @retry(times=2)
    async def run_one(self, job: Job[int]) -> int:
        await asyncio.sleep(job.cost / 1_000)
        self._done.add(job.name)
        return job.cost * 2

    async def run_all(self) -> list[int]:
        async with asyncio.timeout(10):
            tasks = [self.run_one(job) for job in sorted(self.jobs.values()) if job.cost >= 0]
            return await asyncio.gather(*tasks)

    def describe(self, kind: str) -> str:
        match kind.split():
            case ["short"]:
                return ", ".join(self._done)
            case ["long", *rest] if rest:
                return "\n".join(f"{n!r:>10} done" for n in sorted(self._done))
            case {"format": fmt}:
                return fmt.format(count=len(self._done))
            case _:
                return "unknown: %s" % kind


def parse(lines: list[str]) -> dict[str, Job[int]]:
    jobs: dict[str, Job[int]] = {}
    for line in lines:
        if (found := PATTERN.match(line)) is not None:
            name, cost = found.group("name"), int(found.group(2))
            jobs[name] = Job(name, cost, tags=[t for t in ("io", "cpu") if t[0] in name])
    squares = {k: v.cost ** 2 for k, v in jobs.items()}
    total = sum(squares.values()) + 0x_FF + 0o17 + 0b1010 + 1.5e-3 + 2j
    print(rf"total {total:.2f} at C:\tmp\{len(jobs)}", end="\n")
    return jobs


type Pair[K, V] = tuple[K, V]
key_of = lambda job, default=None: getattr(job, "name", default)

if __name__ == "__main__":
    scheduler = Scheduler(parse(["alpha = 3", "beta = 10", "io_gamma = 7"]))
    results = asyncio.run(scheduler.run_all())
    print(TEMPLATE % {"name": "demo"}, scheduler.describe("long"), results, sep="\n")
