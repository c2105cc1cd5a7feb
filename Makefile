# The two commands a new machine needs: `make demo` and `make test`.
# Everything else here serves them.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build demo test unit-asan deps clean bench fuzz install uninstall package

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

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
unit-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -L unit -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory unit-asan

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# Installation, with PREFIX and DESTDIR as usual. `make uninstall` removes
# exactly the files the last `make install` put in place: their record holds
# the full paths, DESTDIR included.
PREFIX ?= /usr/local
INSTALLED := $(BUILD)/installed_files.txt

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	awk -v d="$(DESTDIR)" 'd != "" && index($$0, d "/") != 1 { $$0 = d $$0 } { print }' \
	    $(BUILD)/install_manifest.txt > $(INSTALLED)

# cmake's manifest leaves DESTDIR out, and other installs (the tests, cpack)
# rewrite it, so this install keeps its own record with the full paths.
uninstall:
	@test -f $(INSTALLED) || { echo "uninstall: no record of an install in $(BUILD)" >&2; exit 1; }
	@while IFS= read -r f; do \
	    if [ -e "$$f" ] || [ -L "$$f" ]; then rm -f -- "$$f" && echo "removed $$f"; fi; \
	    case "$$f" in */share/doc/talquire/*) rmdir -- "$${f%/*}" 2>/dev/null || true;; esac; \
	done < $(INSTALLED)
	rm -f $(INSTALLED)

package: build
	cd $(BUILD) && cpack -G DEB
