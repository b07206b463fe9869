# `make fuzz` builds the fuzzers with clang and runs the save-file reader's for FUZZ_SECONDS and
# the replay reader's for REPLAY_FUZZ_SECONDS; `make fuzz-long` runs each for ten minutes.
# Each works on a copy of its seeds in build-fuzz/, so new inputs never land in the repository;
# anything one finds is written to build-fuzz/ and the target fails.

FUZZ_SECONDS        ?= 30
REPLAY_FUZZ_SECONDS ?= 5
FUZZ_OUT     := build-fuzz
FUZZ_BIN     := $(FUZZ_OUT)/player_data_fuzz
FUZZ_SEEDS   := fuzz/corpus/player_data
FUZZ_SOURCES := src/persistence/NrbfCodec.cpp src/persistence/PlayerData.cpp fuzz/PlayerDataFuzz.cpp
# Undefined behaviour must stop the run, not just print a line.
FUZZ_FLAGS   := -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined

$(FUZZ_BIN): $(FUZZ_SOURCES) src/persistence/NrbfCodec.h src/persistence/PlayerData.h fuzz/fuzz.mk
	@mkdir -p $(FUZZ_OUT)
	clang++ $(FUZZ_FLAGS) -Isrc $(FUZZ_SOURCES) -o $@

# The replay reader stands on the script reader and the engine: the engine's sources go into an
# archive, so the fuzzer links only what the reader reaches. One object per source, built in
# parallel, rebuilt when a header it includes changes.
REPLAY_FUZZ_BIN   := $(FUZZ_OUT)/replay_fuzz
REPLAY_FUZZ_SEEDS := fuzz/corpus/replay
REPLAY_FUZZ_OBJ   := $(FUZZ_OUT)/obj
REPLAY_FUZZ_CXX   := -std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
	-Isrc -DGLM_ENABLE_EXPERIMENTAL -MMD -MP
ENGINE_OBJECTS    := $(patsubst src/%.cpp,$(REPLAY_FUZZ_OBJ)/%.o,$(wildcard src/platform/*.cpp))
REPLAY_OBJECTS    := $(REPLAY_FUZZ_OBJ)/app/Replay.o $(REPLAY_FUZZ_OBJ)/app/ScriptedInput.o \
	$(REPLAY_FUZZ_OBJ)/gameflow/GameControls.o $(REPLAY_FUZZ_OBJ)/ReplayFuzz.o

$(REPLAY_FUZZ_OBJ)/%.o: src/%.cpp fuzz/fuzz.mk
	@mkdir -p $(dir $@)
	@clang++ $(REPLAY_FUZZ_CXX) -c $< -o $@

$(REPLAY_FUZZ_OBJ)/ReplayFuzz.o: fuzz/ReplayFuzz.cpp fuzz/fuzz.mk
	@mkdir -p $(dir $@)
	@clang++ $(REPLAY_FUZZ_CXX) -c $< -o $@

$(REPLAY_FUZZ_OBJ)/engine.a: $(ENGINE_OBJECTS)
	@rm -f $@
	@ar rcs $@ $^

$(REPLAY_FUZZ_BIN): $(REPLAY_OBJECTS) $(REPLAY_FUZZ_OBJ)/engine.a
	clang++ -fsanitize=fuzzer,address,undefined $^ -lbox2d -lsndfile -o $@

-include $(ENGINE_OBJECTS:.o=.d) $(REPLAY_OBJECTS:.o=.d)

# Runs fuzzer $(1) on a copy of seeds $(2) for $(3) seconds, with the extra options $(4).
define run_fuzzer
	@mkdir -p $(FUZZ_OUT)/corpus-$(notdir $(1))
	@cp $(2)/* $(FUZZ_OUT)/corpus-$(notdir $(1))/
	@echo "fuzz: running $(1) for $(3) s (log in $(1).log)"
	@if ./$(1) -max_total_time=$(3) -print_final_stats=1 $(4) \
	      -artifact_prefix=$(FUZZ_OUT)/ $(FUZZ_OUT)/corpus-$(notdir $(1)) >$(1).log 2>&1; then \
	  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(1).log; \
	  grep -E '^#[0-9]+.*(DONE|pulse)' $(1).log | tail -n 1; \
	  echo "fuzz: no failures"; \
	else \
	  tail -n 60 $(1).log; \
	  echo "fuzz: FAILED, reproduce with ./$(1) $(FUZZ_OUT)/<crash file>"; \
	  exit 1; \
	fi
endef

fuzz: setup
	@$(MAKE) --no-print-directory -j $(JOBS) $(FUZZ_BIN) $(REPLAY_FUZZ_BIN)
	$(call run_fuzzer,$(FUZZ_BIN),$(FUZZ_SEEDS),$(FUZZ_SECONDS),)
	$(call run_fuzzer,$(REPLAY_FUZZ_BIN),$(REPLAY_FUZZ_SEEDS),$(REPLAY_FUZZ_SECONDS),-dict=fuzz/replay.dict -timeout=10)

.PHONY: fuzz-long
fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=600 REPLAY_FUZZ_SECONDS=600
