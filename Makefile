# `make` builds swapdoc, `make run` builds it and starts it in this terminal,
# `make test` (or `make check`) runs clang-tidy, then builds and runs every
# test. Each target first checks for the tools it needs and installs what is
# missing when run as root.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_QUIET = -DCMAKE_RULE_MESSAGES=OFF --log-level=WARNING
BUILD_QUIET = -- --no-print-directory
FUZZ_SECONDS ?= 300

PREFIX ?= /usr/local
# What `make install` put where, for `make uninstall`.
INSTALL_RECORD = build/installed-files.txt
BENCHMARKS = screen_bench channel_bench conversion_bench large_file_bench command_line_bench limit_bench job_scaling_bench markdown_bench path_limit_bench

.DEFAULT_GOAL := build
# Each build already uses every core; the steps keep their order.
.NOTPARALLEL:
.PHONY: build run test check configure build-tests build-sanitize build-fuzz fuzz bench lint \
        install uninstall package deps deps-test deps-package deps-lint clean

deps:
	@tools/ensure-deps.sh

deps-test:
	@tools/ensure-deps.sh --test

deps-package:
	@tools/ensure-deps.sh --package

deps-lint:
	@tools/ensure-deps.sh --lint

# The release tree. Its tests and benchmarks are built only by the targets
# that run them.
configure: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_QUIET) >/dev/null

build: configure
	@cmake --build build -j $(JOBS) --target swapdoc $(BUILD_QUIET)

run: build
	@./build/swapdoc

build-tests: deps-test
	@echo "== building the release tree, its tests and benchmarks (build)"
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSWAPDOC_TESTS=ON $(CMAKE_QUIET) >/dev/null
	@cmake --build build -j $(JOBS) $(BUILD_QUIET)

build-sanitize: deps-test
	@echo "== building the tests under the sanitizers (build-sanitize)"
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSWAPDOC_SANITIZE=ON -DSWAPDOC_TESTS=ON $(CMAKE_QUIET) >/dev/null
	@cmake --build build-sanitize -j $(JOBS) $(BUILD_QUIET)

build-fuzz: deps-test
	@echo "== building the fuzz targets (build-fuzz)"
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWAPDOC_FUZZ=ON $(CMAKE_QUIET) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) $(BUILD_QUIET)

# clang-tidy, a short run of every fuzz target, the tests under the
# sanitizers, then the tests of the release build; the last lines sum up all
# four and say where the full log is.
TEST_LOG = build/test.log
test: deps-test build-fuzz build-sanitize build-tests
	@tools/run-tests.sh --log $(TEST_LOG) --lint build $(JOBS) \
	  "fuzz:build-fuzz:fuzz targets, a few seconds each" \
	  "sanitizers:build-sanitize:tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
	  "release:build:tests of the release build"

check: test

# Every fuzz target for FUZZ_SECONDS seconds.
fuzz: build-fuzz
	@cd build-fuzz && cmake -DSWAPDOC_FUZZ_SECONDS=$(FUZZ_SECONDS) . >/dev/null && ctest --output-on-failure -j $(JOBS) --timeout $$(( $(FUZZ_SECONDS) + 120 ))
	@cd build-fuzz && cmake -DSWAPDOC_FUZZ_SECONDS=4 . >/dev/null

# clang-tidy over the program's sources, as .clang-tidy configures it.
lint: deps-lint configure
	@tools/lint.sh build '$(CURDIR)' $(JOBS)

# The program, its manual page, bash completion, changelog and copyright
# under PREFIX.
install: configure
	@cmake --build build -j $(JOBS) --target swapdoc swapdoc_docs $(BUILD_QUIET)
	@tools/install.sh build '$(PREFIX)' $(INSTALL_RECORD)

# Takes away what `make install` put under PREFIX, and nothing else.
uninstall:
	@tools/uninstall.sh '$(PREFIX)' $(INSTALL_RECORD)

# A Debian package of what `make install` installs, in build/.
package: deps-package configure
	@cmake --build build -j $(JOBS) --target swapdoc swapdoc_docs $(BUILD_QUIET)
	@cd build && cpack -G DEB

# The benchmarks at their full sizes.
bench: configure
	@cmake --build build -j $(JOBS) --target $(BENCHMARKS) $(BUILD_QUIET)
	@for benchmark in $(BENCHMARKS); do ./build/bench/$$benchmark || exit 1; done

# Everything built; what `make install` put where stays known.
clean:
	rm -rf build-sanitize build-fuzz
	@if [ -d build ]; then find build -mindepth 1 -maxdepth 1 ! -path $(INSTALL_RECORD) -exec rm -rf {} +; fi
	@rmdir build 2>/dev/null || true
