￿def main():
    pr