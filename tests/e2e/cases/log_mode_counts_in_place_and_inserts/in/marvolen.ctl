LOG.TXT
geen
[
]
2
PATHS.LST
Geen beschrijving
AREAS.LST
