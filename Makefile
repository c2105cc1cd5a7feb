# The two commands a new machine needs: `make demo` and `make test`.
# Everything else here serves them.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build demo test test-asan deps clean bench fuzz install uninstall package

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/run-demo $(BUILD)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	CXX=clang++ cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DTALQUIRE_SANITIZE=ON -DTALQUIRE_BENCH=OFF

# The unit and end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end tests set their own options).
test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan

# The fuzz targets, built with clang, each run FUZZ_SECONDS over its seeds.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz: | deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTALQUIRE_FUZZ=ON -DTALQUIRE_TESTS=OFF -DTALQUIRE_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Installation, with PREFIX and DESTDIR as usual. `make uninstall` removes
# exactly what the last `make install` put in place: its files, and the
# directories it had to create.
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" scripts/install-tree $(BUILD) "$(PREFIX)"

uninstall:
	@scripts/uninstall-tree $(BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

# Benchmarks: build them and run each (bytes per frame, CPU per frame), then
# the viewer itself in a pseudo-terminal (bytes, latency, start-up, memory,
# idle CPU, instructions per key), then 200 telnet callers at once.
BENCH_ARGS ?=
bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/viewer_bench.py"
	@python3 bench/viewer_bench.py --build $(BUILD) $(BENCH_ARGS)
	@echo "== bench/telnet_load.py"
	@python3 bench/telnet_load.py --build $(BUILD)
