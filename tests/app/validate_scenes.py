"""Every scene, prefab and extras file passes the JSON Schema that `downtown schema` writes, and every
file of tests/app/schema/ (each refused by the loader, as SceneSchemaTest checks) fails it.

Run with the system's own python3, which Debian's python3-jsonschema serves."""
import glob
import json
import os
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("validate_scenes: python3-jsonschema is not installed for " + sys.executable + " (scripts/setup.sh installs it)")

root = sys.argv[1] if len(sys.argv) > 1 else "."
os.chdir(root)
with open("scenes/scene.schema.json", encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)


def problems(path):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    return sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path))


failed = False
good = [p for p in sorted(glob.glob("scenes/**/*.json", recursive=True))
        if os.path.basename(p) not in ("build.json", "scene.schema.json")]
for path in good:
    for e in problems(path)[:5]:
        failed = True
        print(f"{path}: /{'/'.join(map(str, e.absolute_path))}: {e.message[:200]}")
    with open(path, encoding="utf-8") as f:
        if "$schema" not in json.load(f):
            failed = True
            print(f"{path}: names no \"$schema\", so an editor cannot check it")

bad = sorted(glob.glob("tests/app/schema/*.json"))
for path in bad:
    if not problems(path):
        failed = True
        print(f"{path}: the loader refuses it, but the schema lets it pass")

if not good or not bad:
    sys.exit("validate_scenes: found no files to check")
print(f"validate_scenes: {len(good)} scene files pass, {len(bad)} broken files are refused")
sys.exit(1 if failed else 0)
