// Boot (placeholder until it lands).
