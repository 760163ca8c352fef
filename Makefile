# Thin wrapper over CMake. `make demo` runs the main job, `make test` runs every test;
# both install what they need first. `make clang`, `make sanitize` and `make fuzz` build in
# folders of their own beside $(BUILD).
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_RUNS ?= 1000000
HOSTILE_JOBS ?= 3

.PHONY: all deps configure build demo pictures test ucs-sweep bench clang clang-syntax sanitize \
        fuzz hostile-numbers clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash examples/demo.sh $(BUILD)

# The README's pictures in docs/pictures/, made again from what the demo writes into
# $(BUILD)/demo/ (smaller, few colours), with the counts their test holds them to.
pictures: demo
	/usr/bin/python3 scripts/demo-outputs.py make-pictures $(BUILD)

# Tests that need files or rights this machine lacks skip, or check what they can and say so;
# each is named with its reason. The results go to a file of this run's own, so that a run beside
# it in the same build folder cannot change the list; a passing test's output is kept up to a
# megabyte, where a test says that it ran only in part.
test: build
	@status=0; mkdir -p "$(BUILD)/Testing"; \
	    results=$$(mktemp "$(abspath $(BUILD))/Testing/results-XXXXXX.xml") || exit 1; \
	    ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --output-junit "$$results" \
	        --test-output-size-passed 1048576 || status=$$?; \
	    python3 scripts/list-skips.py "$$results" || status=$$?; \
	    rm -f "$$results"; exit $$status

# The user coordinate system sweep whole: every row turned, only moved, and turned with the upper
# storey current, over $(JOBS) processes (`make test` runs the turned case of every row and a
# sample of the others).
ucs-sweep: build
	bash scripts/ucs-sweep.sh $(BUILD) $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DTVX_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash bench/run.sh $(BUILD)-bench

# The same build and tests with Clang, warnings as errors.
clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-clang -G Ninja -DTVX_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-clang -j $(JOBS)
	ctest --test-dir $(BUILD)-clang --output-on-failure -j $(JOBS)

# Clang's front end alone over every translation unit of the same tree, warnings as errors: finds
# what would stop `make clang`, `make sanitize` and `make fuzz` from building (code Clang refuses,
# warnings GCC does not give) without generating code. With CHANGED_WITHIN=HOURS only the units
# that include a file changed in those hours of history, as the built $(BUILD) tells (CI).
clang-syntax: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-clang -G Ninja -DTVX_WERROR=ON $(CMAKE_FLAGS)
	python3 scripts/clang-syntax.py $(BUILD)-clang -j $(JOBS) \
	    $(if $(CHANGED_WITHIN),--changed-within $(CHANGED_WITHIN) --deps $(BUILD))

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer (built with Clang, warnings as
# errors); any finding fails the test.
sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-sanitize -G Ninja -DTVX_SANITIZE=ON -DTVX_WERROR=ON \
	    $(CMAKE_FLAGS)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

# The fuzz targets (Clang's libFuzzer), each run for $(FUZZ_RUNS) inputs from seeded corpora.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DTVX_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(BUILD)-fuzz $(FUZZ_RUNS)

# Every number the sweeps' rows type, replaced in turn by hostile values, each run through cadhost
# (tests/e2e/HostileNumbers.h), $(HOSTILE_JOBS) at a time; prints the figures and each finding,
# and keeps them in $(BUILD)/hostile-numbers. With HOSTILE_RESUME=1 a run stopped half way goes on
# from its journal there.
hostile-numbers: configure
	cmake --build $(BUILD) -j $(JOBS) --target e2e_tests
	$(if $(HOSTILE_RESUME),,rm -rf "$(BUILD)/hostile-numbers")
	TVX_HOSTILE_JOBS=$(HOSTILE_JOBS) TVX_HOSTILE_OUT="$(abspath $(BUILD))/hostile-numbers" \
	    $(BUILD)/tests/e2e_tests --gtest_also_run_disabled_tests \
	    --gtest_filter='HostileNumbersWhole.*'

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-clang $(BUILD)-sanitize $(BUILD)-fuzz
