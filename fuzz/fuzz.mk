fuzz:
	@echo "fuzz: nothing to fuzz yet"
