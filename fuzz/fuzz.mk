# `make fuzz` builds the save-file reader's fuzzer with clang and runs it for FUZZ_SECONDS;
# `make fuzz-long` runs it for ten minutes.
# It works on a copy of the seeds in build-fuzz/corpus, so new inputs never land in the repository;
# anything it finds is written to build-fuzz/ and the target fails.

FUZZ_SECONDS ?= 30
FUZZ_OUT     := build-fuzz
FUZZ_BIN     := $(FUZZ_OUT)/player_data_fuzz
FUZZ_SEEDS   := fuzz/corpus/player_data
FUZZ_SOURCES := src/persistence/NrbfCodec.cpp src/persistence/PlayerData.cpp fuzz/PlayerDataFuzz.cpp
# Undefined behaviour must stop the run, not just print a line.
FUZZ_FLAGS   := -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined

$(FUZZ_BIN): $(FUZZ_SOURCES) src/persistence/NrbfCodec.h src/persistence/PlayerData.h fuzz/fuzz.mk
	@mkdir -p $(FUZZ_OUT)
	clang++ $(FUZZ_FLAGS) -Isrc $(FUZZ_SOURCES) -o $@

fuzz: setup $(FUZZ_BIN)
	@mkdir -p $(FUZZ_OUT)/corpus
	@cp $(FUZZ_SEEDS)/* $(FUZZ_OUT)/corpus/
	@echo "fuzz: running $(FUZZ_BIN) for $(FUZZ_SECONDS) s (log in $(FUZZ_OUT)/fuzz.log)"
	@if ./$(FUZZ_BIN) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_OUT)/ $(FUZZ_OUT)/corpus >$(FUZZ_OUT)/fuzz.log 2>&1; then \
	  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(FUZZ_OUT)/fuzz.log; \
	  echo "fuzz: no failures"; \
	else \
	  tail -n 60 $(FUZZ_OUT)/fuzz.log; \
	  echo "fuzz: FAILED, reproduce with ./$(FUZZ_BIN) $(FUZZ_OUT)/<crash file>"; \
	  exit 1; \
	fi

.PHONY: fuzz-long
fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=600
