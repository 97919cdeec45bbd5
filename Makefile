# The two commands a newcomer needs: `make run` and `make test`.
# Both check for the tools they need first and install them when run as root.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_QUIET = -DCMAKE_RULE_MESSAGES=OFF --log-level=WARNING

.PHONY: run test build build-sanitize deps deps-test clean

deps:
	@tools/ensure-deps.sh

deps-test:
	@tools/ensure-deps.sh --tmux

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_QUIET) >/dev/null
	@cmake --build build -j $(JOBS) -- --no-print-directory

build-sanitize: deps-test
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSWAPDOC_SANITIZE=ON $(CMAKE_QUIET) >/dev/null
	@cmake --build build-sanitize -j $(JOBS) -- --no-print-directory

run: build
	@./build/swapdoc

# The sanitizer tree runs first; the release tree's CTest summary ends the output.
test: deps-test build-sanitize build
	@echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize)"
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)
	@echo "== tests of the release build (build)"
	@cd build && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize
