# The two set-up commands: `make run` opens the program, `make test` runs every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
TESTING := build/test

.PHONY: deps run test format bench screenshot deb test-sanitize fuzz
BENCHING := build/bench

deps:
	./scripts/install-deps.sh

run: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) --target zubrik
	./$(RELEASE)/app/zubrik

test: deps
	cmake -S . -B $(TESTING) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUBRIK_TESTS=ON
	cmake --build $(TESTING) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(TESTING) --output-on-failure -j $(JOBS)

# The tests again under AddressSanitizer, LeakSanitizer and UBSan, stopping at the first report.
SANITIZING := build/sanitize
test-sanitize: deps
	cmake -S . -B $(SANITIZING) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUBRIK_TESTS=ON -DZUBRIK_SANITIZE=ON
	cmake --build $(SANITIZING) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(SANITIZING) --output-on-failure -j $(JOBS)

# A short run of each fuzz target; not part of CI.
FUZZING := build/fuzz
FUZZ_SECONDS ?= 30
fuzz: deps
	cmake -S . -B $(FUZZING) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUBRIK_TESTS=OFF -DZUBRIK_FUZZ=ON \
	    -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZING) -j $(JOBS) --target fuzz_numbering fuzz_picture fuzz_bmp
	./fuzz/run.sh $(FUZZING) $(FUZZ_SECONDS)

screenshot: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) --target zubrik-screenshot
	QT_QPA_PLATFORM=offscreen ./$(RELEASE)/tools/zubrik-screenshot docs/main-window.png

deb: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -G DEB -B $(CURDIR)/build/package

bench: deps
	cmake -S . -B $(BENCHING) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUBRIK_TESTS=OFF -DZUBRIK_BENCH=ON
	cmake --build $(BENCHING) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ./$(BENCHING)/bench/zubrik-bench

format:
	find app core platform ui tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
