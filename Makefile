# Everyday commands; CMake does the building.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
MAKEFLAGS += --no-print-directory
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The build says what it builds by target, not by file, and so fits 80 columns too.
QUIET_RULES := -DCMAKE_RULE_MESSAGES=OFF
# ctest's lines for the tests that pass are left out, so that what is shown fits 80 columns: the
# failures with their output, and the summary.
CTEST := ctest --output-on-failure -j $(JOBS) | grep -v -E '^ +Start +[0-9]+: |Test +\#[0-9]+: .* Passed +[0-9.]+ sec$$'
# CI makes every warning of the normal build an error (the sanitizers bring false alarms of their own).
WERROR := $(if $(filter true,$(CI)),-DSELFDOC_WERROR=ON,)

.PHONY: all deps deps-all viewer build run test check-format format test-fast test-sanitize bench clean fuzz-build fuzz-smoke fuzz bench-compare deb bench-web

all: build

# What building and viewing need; deps-all adds what the tests need.
deps:
	./scripts/install-deps

deps-all:
	./scripts/install-deps --all

# The selfdoc program alone, without the tests.
viewer: deps
	@echo "configure $(notdir $(BUILD))"
	@cmake --log-level=NOTICE -S . -B $(BUILD) -DSELFDOC_TESTS=OFF -DSELFDOC_BENCH=OFF $(QUIET_RULES) $(CMAKE_FLAGS)
	@echo "build $(notdir $(BUILD))"
	@cmake --build $(BUILD) -j $(JOBS) --target selfdoc

# Everything: the program, the tests and the benchmarks.
build: deps-all
	@echo "configure $(notdir $(BUILD))"
	@cmake --log-level=NOTICE -S . -B $(BUILD) -DSELFDOC_TESTS=ON -DSELFDOC_BENCH=ON $(WERROR) $(QUIET_RULES) $(CMAKE_FLAGS)
	@echo "build $(notdir $(BUILD))"
	@cmake --build $(BUILD) -j $(JOBS)

# Opens the built-in sample document (or the document carried by the binary).
run: viewer
	./$(BUILD)/selfdoc

# The layout check first, so that a formatting fault fails in seconds rather than after the builds;
# then every test, in the normal build and in the sanitizer build, and a short run of each fuzz target.
test: check-format test-fast test-sanitize fuzz-smoke

# Names the places that .clang-format would lay out otherwise; format rewrites them in place.
check-format: deps-all
	@echo "check the layout of the C++ files"
	@./scripts/check-format

format:
	./scripts/format

test-fast: build
	@echo "test $(notdir $(BUILD))"
	@cd $(BUILD) && $(CTEST)

test-sanitize: deps-all
	@echo "configure $(notdir $(SAN_BUILD))"
	@cmake --log-level=NOTICE -S . -B $(SAN_BUILD) -DSELFDOC_SANITIZE=ON -DSELFDOC_BENCH=OFF $(QUIET_RULES) $(CMAKE_FLAGS)
	@echo "build $(notdir $(SAN_BUILD))"
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@echo "test $(notdir $(SAN_BUILD))"
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST)

# A Debian package of the build: the program, its man page, the README and the bash completion
# ($(BUILD)/selfdoc_VERSION_ARCH.deb; install it with dpkg -i).
deb: viewer
	cd $(BUILD) && cpack -G DEB

bench: build
	./$(BUILD)/selfdoc_bench

# The tour's web page in headless Chromium: its size, which it restates in the README, and its first frame.
bench-web: build
	node bench/web_page_bench.mjs --selfdoc $(BUILD)/selfdoc --source .

# libFuzzer targets (clang): a short run of each over its seeds, and a long run.
FUZZ_BUILD ?= build-fuzz
FUZZ_TARGETS ?= image_file pack key_script viewer start_state key_decoder terminal_output
FUZZ_SMOKE_RUNS ?= 2000
FUZZ_RUNS ?= 1000000
FUZZ_WORK ?= fuzz-corpus-work

fuzz-build: deps-all
	@echo "configure $(notdir $(FUZZ_BUILD))"
	@cmake --log-level=NOTICE -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DSELFDOC_FUZZ=ON -DSELFDOC_TESTS=OFF -DSELFDOC_BENCH=OFF $(QUIET_RULES) $(CMAKE_FLAGS)
	@echo "build $(notdir $(FUZZ_BUILD))"
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# New inputs go to a scratch folder; the seeds in fuzz/corpus/ are only read.
fuzz-smoke: fuzz-build
	@echo "fuzz $(FUZZ_SMOKE_RUNS) runs of each target"
	@./fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_BUILD)/corpus-smoke $(FUZZ_SMOKE_RUNS) $(FUZZ_TARGETS)

fuzz: fuzz-build
	./fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_WORK) $(FUZZ_RUNS) $(FUZZ_TARGETS)

# selfdoc beside less in a pseudo-terminal, the search and the player, as one table.
bench-compare: build
	./bench/compare.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
