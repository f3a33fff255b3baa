"""numrt on a Dask cluster: each worker's runtimes from one template, with
chosen seeds.

    client.register_worker_plugin(numrt.dask.LocalRuntimes(template, seed=1000))

then, in a task, ``numrt.local_runtime()`` is the worker thread's runtime.
See docs/dask.md.
"""

import zlib
from typing import Any, Optional

import distributed

import numrt

# Seeds of different workers lie this far apart, so that the threads of one
# worker (seed + k) do not reach the next worker's.
SEED_STRIDE = 1024


def worker_index(name: Any) -> int:
    """A worker's place: its name when it is an int (LocalCluster names its
    workers 0, 1, ...), else a checksum of the name (stable across runs)."""
    return name if isinstance(name, int) else zlib.crc32(str(name).encode())


class LocalRuntimes(distributed.WorkerPlugin):  # type: ignore[misc]
    """Gives every worker (also one that joins or restarts later) local
    runtimes copied from ``template``; with ``seed``, worker w's k-th runtime
    is seeded with seed + SEED_STRIDE * worker_index(w's name) + k."""

    name = "numrt-local-runtimes"

    def __init__(self, template: Optional[numrt.Runtime] = None, seed: Optional[int] = None) -> None:
        self.template = template
        self.seed = seed

    def setup(self, worker: Any) -> None:
        seed = None if self.seed is None else self.seed + SEED_STRIDE * worker_index(worker.name)
        numrt.configure_local_runtimes(self.template, seed)
